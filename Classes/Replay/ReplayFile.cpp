/*
 * Turns a played stage into a compact byte string and back. encode writes a fixed header and then
 * the frames, with runs of uneventful ones shrunk to a count; decode reads the same fields in the
 * same order and checks them as it goes. The two must change together, and a change of layout
 * needs a new FormatVersion, since decode refuses any other number. Writer and Reader hold the
 * byte-level rules, and Reader remembers a failed read so that decode can test for it after a
 * group of fields.
 */
#include "Replay/ReplayFile.h"

#include <cstring>

namespace Replay {

namespace {

constexpr char Magic[4] = {'K', 'S', 'R', 'P'};
// Far beyond any stage (hours of play); a larger count is a damaged file.
constexpr uint32_t MaxFrames = 1u << 22;
constexpr uint32_t MaxEventsPerFrame = 64;
// Must stay below 256, because a text's length is stored in one byte. Writer cuts longer texts to
// this size, and Reader refuses a greater length.
constexpr size_t MaxText = 64;

// Frame flags: a new step time follows; events follow (a count then each).
constexpr uint8_t NewStep = 1;
constexpr uint8_t HasEvents = 2;

class Writer {
public:
    void u8(uint8_t v) { m_Out.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { fixed(v, 2); }
    void u32(uint32_t v) { fixed(v, 4); }
    void u64(uint64_t v) { fixed(v, 8); }
    void f32(float v) { u32(floatBits(v)); }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. Counts below 128 take one byte.
    void varint(uint32_t v)
    {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    void text(const std::string& s)
    {
        const size_t n = std::min(s.size(), MaxText);
        u8(static_cast<uint8_t>(n));
        m_Out.append(s, 0, n);
    }
    // Moves the buffer out, so this is the last call on a Writer.
    std::string take() { return std::move(m_Out); }

private:
    // Lowest byte first, by shifts, so the host's own byte order does not matter.
    void fixed(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            u8(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    std::string m_Out;
};

// Reads past the end give 0 and clear ok(), which no later read sets again. Values read since the
// last check mean nothing once ok() is false.
class Reader {
public:
    explicit Reader(std::string_view in) : m_In(in) {}
    bool ok() const { return m_Ok; }
    bool atEnd() const { return m_At == m_In.size(); }
    uint8_t u8()
    {
        if (m_At >= m_In.size()) {
            m_Ok = false;
            return 0;
        }
        return static_cast<uint8_t>(m_In[m_At++]);
    }
    uint16_t u16() { return static_cast<uint16_t>(fixed(2)); }
    uint32_t u32() { return static_cast<uint32_t>(fixed(4)); }
    uint64_t u64() { return fixed(8); }
    float f32() { return bitsFloat(u32()); }
    uint32_t varint()
    {
        uint32_t v = 0;
        // Five bytes of seven bits cover 32 bits; a fifth byte that still announces another is
        // damage. At the end of the input u8 returns 0, which ends the loop with ok() already
        // false.
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = u8();
            v |= static_cast<uint32_t>(b & 0x7f) << shift;
            if ((b & 0x80) == 0) {
                return v;
            }
        }
        m_Ok = false;
        return 0;
    }
    std::string text()
    {
        const size_t n = u8();
        // m_At never passes the size, so the subtraction cannot wrap.
        if (n > MaxText || m_In.size() - m_At < n) {
            m_Ok = false;
            return {};
        }
        std::string s(m_In.substr(m_At, n));
        m_At += n;
        return s;
    }

private:
    uint64_t fixed(int bytes)
    {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= static_cast<uint64_t>(u8()) << (8 * i);
        }
        return v;
    }
    std::string_view m_In;
    size_t m_At = 0;
    bool m_Ok = true;
};

// Relies on the touch kinds being numbered first. encode and decode both ask this to know whether
// a position follows an event, so a new kind with a position must be added here.
bool isTouch(EventKind kind)
{
    return kind <= EventKind::TouchCancelled;
}

} // namespace

uint32_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Won:
        return "won";
    case Outcome::Lost:
        return "lost";
    case Outcome::GaveUp:
        return "given up";
    default:
        return "unfinished";
    }
}

std::string encode(const File& file)
{
    Writer w;
    for (char c : Magic) {
        w.u8(static_cast<uint8_t>(c));
    }
    // The current format is written whatever file.version says, as the layout below is the current
    // one.
    w.u16(FormatVersion);
    w.text(file.gameVersion);
    w.u64(file.dataHash);
    w.text(file.language);
    w.u16(file.stage);
    w.u8(file.speed);
    w.u32(file.seed);
    w.u8(file.start.hearts);
    w.u32(static_cast<uint32_t>(file.start.coins));
    w.u16(file.start.activeBuffs);
    w.u8(file.start.tipsShown ? 1 : 0);
    w.u8(static_cast<uint8_t>(file.result.outcome));
    w.u8(file.result.stars);
    w.u32(static_cast<uint32_t>(file.result.coins));
    w.u32(file.result.timeMs);
    w.u32(file.result.score);
    w.u32(file.result.endFrame);
    w.u64(file.result.stateDigest);
    // Stored ahead of the frames because the stream has no end mark: decode stops when it has this
    // many.
    w.u32(static_cast<uint32_t>(file.frames.size()));
    // Most frames repeat the last step and carry no input: runs of them
    // are a count, then the frame that differs.
    float step = 0.0f;
    bool first = true;
    uint32_t plain = 0;
    for (const Frame& frame : file.frames) {
        // Compared as bits, so the smallest change of step is kept and a replay gets the exact
        // values. The first frame writes its step even when it is 0 and so equals the initial one.
        const bool newStep = first || floatBits(frame.dt) != floatBits(step);
        if (!newStep && frame.events.empty()) {
            ++plain;
            continue;
        }
        // Five frames of equal step with a touch on the fourth give: 0 plain, a frame with the
        // step; 2 plain, a frame with the events; 1 plain at the end.
        w.varint(plain);
        plain = 0;
        w.u8(static_cast<uint8_t>((newStep ? NewStep : 0) | (frame.events.empty() ? 0 : HasEvents)));
        if (newStep) {
            w.f32(frame.dt);
            step = frame.dt;
            first = false;
        }
        if (!frame.events.empty()) {
            w.varint(static_cast<uint32_t>(frame.events.size()));
            for (const Event& e : frame.events) {
                w.u8(static_cast<uint8_t>(e.kind));
                w.u8(e.id);
                if (isTouch(e.kind)) {
                    w.f32(e.x);
                    w.f32(e.y);
                }
            }
        }
    }
    // The plain frames at the end.
    w.varint(plain);
    return w.take();
}

std::optional<File> decode(std::string_view bytes, std::string& error)
{
    // Six bytes are the magic and the version, so both can be read before anything else is known.
    if (bytes.size() < 6 || std::memcmp(bytes.data(), Magic, 4) != 0) {
        error = "not a replay file";
        return std::nullopt;
    }
    Reader r(bytes.substr(4));
    File file;
    file.version = r.u16();
    // Checked before the other fields, whose layout another version may have changed.
    if (file.version != FormatVersion) {
        error = "replay format " + std::to_string(file.version) + ", this build reads " + std::to_string(FormatVersion);
        return std::nullopt;
    }
    file.gameVersion = r.text();
    file.dataHash = r.u64();
    file.language = r.text();
    file.stage = r.u16();
    file.speed = r.u8();
    file.seed = r.u32();
    file.start.hearts = r.u8();
    file.start.coins = static_cast<int32_t>(r.u32());
    file.start.activeBuffs = r.u16();
    const uint8_t tips = r.u8();
    file.start.tipsShown = tips == 1;
    const uint8_t outcome = r.u8();
    file.result.outcome = static_cast<Outcome>(outcome);
    file.result.stars = r.u8();
    file.result.coins = static_cast<int32_t>(r.u32());
    file.result.timeMs = r.u32();
    file.result.score = r.u32();
    file.result.endFrame = r.u32();
    file.result.stateDigest = r.u64();
    const uint32_t count = r.u32();
    if (!r.ok()) {
        error = "truncated header";
        return std::nullopt;
    }
    // The raw bytes are checked here because the conversions above accept any value. The frame
    // limit has to hold before the reserve below, or a damaged count could ask for a huge
    // allocation.
    if (tips > 1 || outcome > static_cast<uint8_t>(Outcome::GaveUp) || file.speed > 2 || count > MaxFrames) {
        error = "damaged header";
        return std::nullopt;
    }
    file.frames.reserve(count);
    float step = 0.0f;
    bool haveStep = false;
    while (r.ok()) {
        const uint32_t plain = r.varint();
        // The frames held never exceed count, so the subtraction cannot wrap, and a run too long
        // for the file is refused before it is inserted.
        if (!r.ok() || plain > count - file.frames.size()) {
            error = "damaged frames";
            return std::nullopt;
        }
        if (plain > 0 && !haveStep) {
            error = "damaged frames: no step time";
            return std::nullopt;
        }
        file.frames.insert(file.frames.end(), plain, Frame{step, {}});
        // Tested after the plain run, since encode closes with such a count even when it is 0.
        if (file.frames.size() == count) {
            break;
        }
        const uint8_t flags = r.u8();
        // A frame without flags would have been counted as plain, unknown bits have no meaning in
        // this format, and the first frame must bring its step.
        if (flags == 0 || (flags & ~(NewStep | HasEvents)) != 0 || (!haveStep && (flags & NewStep) == 0)) {
            error = "damaged frame flags";
            return std::nullopt;
        }
        Frame frame;
        if ((flags & NewStep) != 0) {
            step = r.f32();
            haveStep = true;
            // A step is a fraction of a second: negative, huge or NaN is damage.
            if (!(step >= 0.0f && step <= 10.0f)) {
                error = "damaged step time";
                return std::nullopt;
            }
        }
        frame.dt = step;
        if ((flags & HasEvents) != 0) {
            const uint32_t events = r.varint();
            if (events == 0 || events > MaxEventsPerFrame) {
                error = "damaged event count";
                return std::nullopt;
            }
            // Stopping at a failed read matters because the zeros it returns would pass as touches
            // beginning at 0, 0.
            for (uint32_t i = 0; i < events && r.ok(); ++i) {
                Event e;
                const uint8_t kind = r.u8();
                if (kind >= EventKindCount) {
                    error = "damaged event";
                    return std::nullopt;
                }
                e.kind = static_cast<EventKind>(kind);
                e.id = r.u8();
                if (isTouch(e.kind)) {
                    e.x = r.f32();
                    e.y = r.f32();
                    // Written as a negated range so that NaN, which fails every comparison, is
                    // refused too.
                    if (!(e.x >= -10000.0f && e.x <= 10000.0f && e.y >= -10000.0f && e.y <= 10000.0f)) {
                        error = "damaged touch position";
                        return std::nullopt;
                    }
                }
                frame.events.push_back(e);
            }
        }
        file.frames.push_back(std::move(frame));
    }
    // A read that failed inside the last frame ends the loop without an error of its own and is
    // caught here.
    if (!r.ok()) {
        error = "truncated frames";
        return std::nullopt;
    }
    if (!r.atEnd()) {
        error = "bytes after the last frame";
        return std::nullopt;
    }
    return file;
}

} // namespace Replay
