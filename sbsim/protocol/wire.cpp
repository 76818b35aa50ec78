/*
 * Converts requests and answers to and from the byte payloads of the socket protocol. Writer
 * appends fields and Reader takes them back in the same order, so each encoder and its decoder
 * must change together. Reader does not stop at a short payload: it notes the fault and the
 * decoders check once at the end. The length header is handled apart from this, by frame and
 * frame_length.
 */
#include "sbsim/protocol/wire.h"

namespace sbsim::protocol {

namespace {

class Writer {
  public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v & 0xFF));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void text(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

// Reads fields in order; any read past the end marks the whole payload as malformed.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t u8() {
        if (pos_ >= bytes_.size()) {
            bad_ = true;
            return 0;
        }
        return bytes_[pos_++];
    }
    uint16_t u16() {
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order of evaluation. Bytes 34 12 give 0x1234.
        const uint16_t lo = u8();
        return static_cast<uint16_t>(lo | (u8() << 8));
    }
    std::string text(std::size_t n) {
        if (bytes_.size() - pos_ < n) {
            bad_ = true;
            return {};
        }
        std::string s(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
        pos_ += n;
        return s;
    }
    std::string rest() { return text(bytes_.size() - pos_); }
    // Leftover bytes count as malformed just as missing ones do.
    bool complete() const { return !bad_ && pos_ == bytes_.size(); }

  private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool bad_ = false;
};

constexpr uint8_t answer_ok = 'A';
constexpr uint8_t answer_refused = 'X';

}  // namespace

std::vector<uint8_t> encode_request(const Request& r) {
    Writer w;
    w.u8(static_cast<uint8_t>(r.kind));
    switch (r.kind) {
        case RequestKind::function:
            w.u16(r.bx);
            w.u16(r.ax);
            w.u16(r.cx);
            w.u16(r.dx);
            {
                // The cut keeps the length within its single byte and within what decode_request
                // accepts. The largest function request is then 1 + 8 + 1 + 128 = 138 bytes, well
                // under max_payload.
                const std::string name = r.name.substr(0, max_name);
                w.u8(static_cast<uint8_t>(name.size()));
                w.text(name);
            }
            break;
        case RequestKind::entry:
            w.u16(r.entry);
            w.u16(r.bx);
            w.u16(r.ax);
            break;
        case RequestKind::own:
            w.u8(static_cast<uint8_t>(r.own));
            w.u16(r.buffer);
            w.u16(r.offset);
            break;
    }
    return w.take();
}

std::optional<Request> decode_request(std::span<const uint8_t> payload) {
    Reader in(payload);
    Request r;
    const uint8_t kind = in.u8();
    if (kind == static_cast<uint8_t>(RequestKind::function)) {
        r.kind = RequestKind::function;
        r.bx = in.u16();
        r.ax = in.u16();
        r.cx = in.u16();
        r.dx = in.u16();
        const std::size_t n = in.u8();
        if (n > max_name) return std::nullopt;
        r.name = in.text(n);
        // A NUL inside the name would end it early wherever it is used as a C string.
        if (r.name.find('\0') != std::string::npos) return std::nullopt;
    } else if (kind == static_cast<uint8_t>(RequestKind::entry)) {
        r.kind = RequestKind::entry;
        r.entry = in.u16();
        r.bx = in.u16();
        r.ax = in.u16();
    } else if (kind == static_cast<uint8_t>(RequestKind::own)) {
        r.kind = RequestKind::own;
        const uint8_t own = in.u8();
        // The range mirrors the enumerators of OwnRequest, so a new one must be admitted here too.
        if (own < 1 || own > 4) return std::nullopt;
        r.own = static_cast<OwnRequest>(own);
        r.buffer = in.u16();
        r.offset = in.u16();
    } else {
        return std::nullopt;
    }
    // Reads past the end returned 0 and let decoding run on, so this is where a truncated payload
    // is turned down.
    if (!in.complete()) return std::nullopt;
    return r;
}

std::vector<uint8_t> encode_answer(const Answer& a) {
    Writer w;
    w.u8(a.ok ? answer_ok : answer_refused);
    w.u16(a.out.ax);
    w.u16(a.out.cx);
    w.u16(a.out.dx);
    w.u8(a.out.carry ? 1 : 0);
    // The fixed fields take 1 + 3 * 2 + 1 = 8 bytes, which leaves 504 for the text; longer text is
    // cut.
    w.text(a.text.substr(0, max_payload - 8));
    return w.take();
}

std::optional<Answer> decode_answer(std::span<const uint8_t> payload) {
    Reader in(payload);
    Answer a;
    const uint8_t tag = in.u8();
    if (tag != answer_ok && tag != answer_refused) return std::nullopt;
    a.ok = tag == answer_ok;
    a.out.ax = in.u16();
    a.out.cx = in.u16();
    a.out.dx = in.u16();
    const uint8_t carry = in.u8();
    if (carry > 1) return std::nullopt;
    a.out.carry = carry == 1;
    a.text = in.rest();
    if (!in.complete()) return std::nullopt;
    return a;
}

std::string file_base_name(const std::string& name) {
    // Whichever separator comes last wins: "a/b\c.cmf" gives "c.cmf", and a name ending in a
    // separator gives an empty string.
    const auto cut = name.find_last_of("\\/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::vector<uint8_t> frame(const std::vector<uint8_t>& payload) {
    const auto n = static_cast<uint32_t>(payload.size());
    std::vector<uint8_t> out;
    out.reserve(frame_header_size + payload.size());
    for (std::size_t i = 0; i < frame_header_size; ++i)
        out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    for (const uint8_t b : payload) out.push_back(b);
    return out;
}

// Needs four readable bytes at header. 2C 01 00 00 gives 0x2C + (1 << 8) = 300; widening each byte
// before the shift keeps the top one out of a signed int's sign bit.
uint32_t frame_length(const uint8_t* header) {
    uint32_t n = 0;
    for (std::size_t i = 0; i < frame_header_size; ++i)
        n |= static_cast<uint32_t>(header[i]) << (8 * i);
    return n;
}

}  // namespace sbsim::protocol
