/*
 * Inflates a complete in-memory gzip, zlib or raw deflate stream into a byte vector. inflateData
 * picks the header mode from the first bytes, opens a Stream that owns zlib's state, then inflates
 * piece by piece until the stream ends, the data proves bad or the output passes the cap. On every
 * failure the output is left empty and the error is set.
 */
#include "engine/formats/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace engine::formats {
namespace {

// zlib's window-bits argument for the stream's header: gzip, zlib, or neither (raw deflate).
int windowBitsFor(const std::vector<std::uint8_t>& in) {
    // Adding 16 to the window bits tells zlib to expect a gzip header and trailer.
    if (in.size() >= 2 && in[0] == 0x1F && in[1] == 0x8B) {
        return 16 + MAX_WBITS;
    }
    // A zlib header has the deflate method in its low four bits, and its two bytes read as a
    // big-endian number divide by 31: 0x78 0x9C is 30876, or 31 times 996.
    if (in.size() >= 2 && (in[0] & 0x0F) == Z_DEFLATED && ((in[0] << 8) | in[1]) % 31 == 0) {
        return MAX_WBITS;
    }
    return -MAX_WBITS;
}

// Ends the zlib state on every return path, but only if it was started. It cannot be copied
// because zlib's internal state points back to its z_stream.
class Stream {
public:
    explicit Stream(int windowBits) { ready_ = inflateInit2(&z_, windowBits) == Z_OK; }
    ~Stream() {
        if (ready_) {
            inflateEnd(&z_);
        }
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool ready() const { return ready_; }
    z_stream& z() { return z_; }

private:
    // Zeroed before inflateInit2 runs, which makes zlib use its default allocators.
    z_stream z_{};
    bool ready_ = false;
};

} // namespace

bool inflateData(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, std::string& error,
                 std::size_t maxOutput) {
    out.clear();
    if (in.empty()) {
        error = "no compressed data";
        return false;
    }
    // zlib counts its input in a uInt, so a larger size would be cut short by the cast below.
    if (in.size() > std::numeric_limits<uInt>::max()) {
        error = "compressed data too large";
        return false;
    }
    Stream stream(windowBitsFor(in));
    if (!stream.ready()) {
        error = "inflate could not start";
        return false;
    }
    z_stream& z = stream.z();
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());

    // Grows the output a piece at a time, so a small stream that claims a huge size costs only
    // what it really inflates to, and never more than the cap (plus one byte to notice it).
    constexpr std::size_t kPiece = 64 * 1024;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        std::size_t used = out.size();
        // At least 1, because the loop goes on only while the output is within the cap. With a cap
        // of 100 the first piece has room for 101 bytes, and filling it shows that the data is too
        // large.
        std::size_t room = std::min(kPiece, maxOutput + 1 - used);
        out.resize(used + room);
        z.next_out = out.data() + used;
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        // Cuts the vector back to the bytes really written, so its size can be compared with the
        // cap.
        out.resize(used + (room - z.avail_out));
        if (status == Z_DATA_ERROR) {
            error =
                std::string("damaged compressed data") + (z.msg ? std::string(": ") + z.msg : std::string());
            out.clear();
            return false;
        }
        if (status == Z_MEM_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
            error = "compressed data cannot be inflated";
            out.clear();
            return false;
        }
        if (out.size() > maxOutput) {
            error = "inflated data too large";
            out.clear();
            return false;
        }
        // Input used up with output room to spare means the stream stopped before its end. When
        // the output is full, more may be pending inside zlib, so the loop goes round again.
        if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            error = "truncated compressed data";
            out.clear();
            return false;
        }
    }
    // This also refuses a second gzip member after the first.
    if (z.avail_in != 0) {
        error = "bytes after the end of the compressed data";
        out.clear();
        return false;
    }
    return true;
}

} // namespace engine::formats
