#pragma once
// A loaded BMFont: the parsed .fnt and its page textures, cached by file name. Page files are
// resolved beside the .fnt and never outside the asset folders. A page image that cannot be
// loaded is stood in for by a texture without pixels (drawn as a placeholder); glyphs that do not
// lie inside their page's real image are dropped with a log line.

#include "engine/base/Ref.h"
#include "engine/formats/BitmapFontFile.h"
#include "engine/scene/Texture2D.h"

#include <map>
#include <string>

namespace engine {

class BitmapFont : public Ref {
public:
    // The font of a .fnt file; null (logged once) when it is missing or damaged.
    static RefPtr<BitmapFont> load(const std::string& fntFile);
    static void purgeCache();

    const formats::BitmapFontFile& file() const { return file_; }
    const std::string& getName() const { return name_; }
    Texture2D* page(int id) const;
    float lineHeight() const { return file_.lineHeight; }

private:
    BitmapFont() = default;

    std::string name_;
    formats::BitmapFontFile file_;
    std::map<int, RefPtr<Texture2D>> pages_;
};

} // namespace engine
