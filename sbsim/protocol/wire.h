// What travels over the driver's socket. Every frame is a 32-bit little-endian length and that
// many bytes; a request is one frame from the client (with the music file's open descriptor
// attached to a load), its answer one frame back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sbsim::protocol {

constexpr std::size_t frame_header_size = 4;
constexpr std::size_t max_payload = 512;
constexpr std::size_t max_name = 128;

enum class RequestKind : uint8_t {
    function = 'F',  // a driver function: BX, AX (and the CX, DX the caller holds) in
    entry = 'E',     // a call of a driver's entry point: driver number, BX, AX
    own = 'O',       // a request the driver table does not list
};

enum class OwnRequest : uint8_t {
    buffer_word = 1,  // the 16-bit word at `offset` of music buffer `buffer`
    status = 2,       // a readable account of what the driver holds
    remove = 3,       // the driver ends
    volume = 4,       // the music's volume becomes `offset` per cent (0 to 100), at once
};

struct Registers {
    uint16_t ax = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    bool carry = false;
};

struct Request {
    RequestKind kind = RequestKind::function;
    uint16_t bx = 0;
    uint16_t ax = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t entry = 0;  // entry: which driver's entry point
    std::string name;    // function: the file name of a load, as the caller resolved it
    OwnRequest own = OwnRequest::status;
    uint16_t buffer = 0;
    uint16_t offset = 0;
};

struct Answer {
    bool ok = true;  // false: the request was refused; `text` says why
    Registers out;
    std::string text;
};

std::vector<uint8_t> encode_request(const Request& request);
std::optional<Request> decode_request(std::span<const uint8_t> payload);
std::vector<uint8_t> encode_answer(const Answer& answer);
std::optional<Answer> decode_answer(std::span<const uint8_t> payload);

// The name of a load without its folders ("\" or "/" separate them).
std::string file_base_name(const std::string& name);

// Prepends the length header.
std::vector<uint8_t> frame(const std::vector<uint8_t>& payload);
uint32_t frame_length(const uint8_t* header);

}  // namespace sbsim::protocol
