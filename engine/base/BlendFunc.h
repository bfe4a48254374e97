#pragma once
// How a quad's colour combines with what is already drawn.

namespace engine {

struct BlendFunc {
    enum class Mode { Alpha, Additive, DestinationColor, Opaque };
    Mode mode = Mode::Alpha;

    constexpr bool operator==(const BlendFunc&) const = default;

    // Source over destination, premultiplied by the quad's alpha.
    static const BlendFunc kAlpha;
    // Adds the source (scaled by its alpha) to the destination: glows and sparks.
    static const BlendFunc kAdditive;
    // Multiplies the destination by the source colour.
    static const BlendFunc kDestinationColor;
    // Replaces the destination.
    static const BlendFunc kOpaque;
};

inline constexpr BlendFunc BlendFunc::kAlpha{BlendFunc::Mode::Alpha};
inline constexpr BlendFunc BlendFunc::kAdditive{BlendFunc::Mode::Additive};
inline constexpr BlendFunc BlendFunc::kDestinationColor{BlendFunc::Mode::DestinationColor};
inline constexpr BlendFunc BlendFunc::kOpaque{BlendFunc::Mode::Opaque};

} // namespace engine
