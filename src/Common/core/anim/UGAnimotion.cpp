/*
 * Animated sprites built from channels. Each channel holds a position, angle, scale, colour,
 * sequence and frame, and may hang under a parent; drawing composes the transforms of its parent
 * chain from the root channel down. Active channels carry time lines of segments: clips step
 * through a sequence's frames, and motions drive Catmull-Rom curves. Advance applies these
 * segments as time passes, fires their start and finish handlers, and jumps back to a loop start.
 * The animotion creates channels on demand for ids below ChannelCount, hangs each under its own
 * root channel, advances them all and then the root in Update, and draws them in id order in
 * Render. XML import fills channels and segments and adds the file location to its errors.
 */
#include "UGAnimotion.h"

#include "UGBaseAppData.h"
#include "UGConvert.h"
#include "UGError.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

namespace qm {

namespace {

// Two key times this close count as one key: AddKey overwrites that key's value instead of
// inserting a second key.
constexpr double KeyTimeTolerance = 1e-5;
// Segments shorter than this count as having no length. Progress returns 1 for them, so they show
// their end state at once and there is no division by a near-zero length.
constexpr double ShortestLength = 1e-5;

// One row of a name-to-byte table, used to read pivot and blending names from XML.
struct TGNamedValue {
    const char* Name;
    uint8_t Value;
};

// Any pivot value not listed here reaches the default case in Draw, which uses PivotPoint.
constexpr TGNamedValue PivotNames[] = {{"LeftMiddle", pvLeftMiddle}, {"LeftTop", pvLeftTop},
                                       {"Center", pvCenter},         {"LeftBottom", pvLeftBottom},
                                       {"CenterTop", pvCenterTop},   {"BottomMiddle", pvBottomMiddle}};
// The byte read here is passed unchanged to DrawOnAxes as the blending.
constexpr TGNamedValue BlendingNames[] = {
    {"None", 0}, {"Default", 1}, {"Add", 2}, {"Mul", 3}, {"Intense", 4}};

// Linear search that compares names case-sensitively. An unknown name throws with `context` as the
// source and `what` naming the kind, e.g. Unknown pivot name "Top".
template <size_t N>
uint8_t ValueOfName(const TGNamedValue (&table)[N], const std::string& name, const char* context,
                    const char* what) {
    for (const TGNamedValue& entry : table) {
        if (name == entry.Name) {
            return entry.Value;
        }
    }
    throw EGError(context, Format("Unknown %s name \"%s\"", what, name.c_str()));
}

// Nearest integer, ties to even, held inside [low, high]; a value that is not a number gives low.
int64_t RoundInto(double value, int64_t low, int64_t high) {
    // The negated comparisons also catch NaN, because NaN >= low is false. Out-of-range values are
    // clamped before the int64 cast, so the cast never sees a double it cannot hold.
    if (!(value >= static_cast<double>(low))) {
        return low;
    }
    if (!(value <= static_cast<double>(high))) {
        return high;
    }
    return std::clamp(static_cast<int64_t>(std::nearbyint(value)), low, high);
}

// Channel value to byte: 127.6 gives 128, -3 gives 0, 300 gives 255, NaN gives 0.
uint32_t ByteOf(double value) {
    return static_cast<uint32_t>(RoundInto(value, 0, 255));
}

// Multiplies two ARGB colours byte by byte, each product shifted right by 8.
uint32_t Modulate(uint32_t a, uint32_t b) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Example: bytes 0xFF and 0x80 give (255*128)>>8 = 127, and 0xFF with 0xFF gives 254.
        uint32_t product = (((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) >> 8;
        result |= product << shift;
    }
    return result;
}

// Appends the node's location in parentheses to the message.
std::string Located(const std::string& message, const IGXMLNode& node) {
    return Format("%s (%s)", message.c_str(), node.GetLocation().c_str());
}

// Runs a conversion whose error does not know where the text came from, and adds the place.
template <typename F> auto WithLocation(const IGXMLNode& node, F&& read) -> decltype(read()) {
    // Only the caught error's message text goes into the new error, with the node's place
    // appended.
    try {
        return read();
    } catch (const EGError& error) {
        throw EGError(Located(error.what(), node));
    }
}

// Reads the key's text through ParseCommaFloat; text that it rejects throws with the key's
// location.
double ReadKeyValue(const IGXMLNode& key) {
    const std::string text = key.GetText();
    std::optional<double> value = ParseCommaFloat(text);
    if (!value) {
        throw EGError("TGMotionSeg.Import",
                      Located(Format("\"%s\" is not a valid floating point value", text.c_str()), key));
    }
    return *value;
}

// A colour key: a decimal integer, or hexadecimal after "$", that must fit in 32 bits.
uint32_t ReadColorKey(const IGXMLNode& key) {
    const std::string text = key.GetText();
    std::string_view digits = text;
    // Only spaces are trimmed, from both ends; any other character then fails the parse.
    while (!digits.empty() && digits.front() == ' ') {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && digits.back() == ' ') {
        digits.remove_suffix(1);
    }
    std::optional<int64_t> value;
    bool tooLarge = false;
    // "$" starts hexadecimal digits in either case; an empty or non-hex remainder leaves `value`
    // empty, which is then reported as not an integer.
    if (!digits.empty() && digits.front() == '$') {
        digits.remove_prefix(1);
        uint64_t number = 0;
        bool valid = !digits.empty();
        for (char c : digits) {
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) {
                valid = false;
                break;
            }
            // The flag is sticky and is tested before each new digit is shifted in, so a long
            // string that wraps the uint64 still ends as too large. "$100000000" is not flagged
            // here because its ninth digit arrives while the number is still 0x10000000; the range
            // check below rejects its result, 0x100000000.
            tooLarge = tooLarge || number > 0xFFFFFFFFull;
            number = (number << 4) | static_cast<uint64_t>(digit);
        }
        if (valid) {
            // -1 lets the range check report the colour as not fitting rather than as not a
            // number.
            value = tooLarge ? -1 : static_cast<int64_t>(number);
        }
    } else {
        // Negative decimals parse here and are rejected by the range check.
        value = ParseDecimalInt(digits);
    }
    if (!value) {
        throw EGError("TGMotionSeg.Import",
                      Located(Format("\"%s\" is not a valid integer value", text.c_str()), key));
    }
    if (*value < 0 || *value > 0xFFFFFFFFll) {
        throw EGError(
            "TGMotionSeg.Import",
            Located(Format("Range check error: colour \"%s\" does not fit in 32 bits", text.c_str()), key));
    }
    return static_cast<uint32_t>(*value);
}

} // namespace

uint8_t StrToPivot(const std::string& name) {
    return ValueOfName(PivotNames, name, "StrToPivot", "pivot");
}

uint8_t StrToBlending(const std::string& name) {
    return ValueOfName(BlendingNames, name, "StrToBlending", "blending");
}

// ---- curves ----

void TGCurve::AddKey(double time, double value) {
    // A key within KeyTimeTolerance of `time` takes the new value. Otherwise the key is inserted
    // after every key at or before `time`, which keeps FKeys sorted by time.
    for (TGCurveKey& key : FKeys) {
        if (std::abs(key.Time - time) <= KeyTimeTolerance) {
            key.Value = value;
            return;
        }
    }
    auto after = std::upper_bound(FKeys.begin(), FKeys.end(), time,
                                  [](double t, const TGCurveKey& key) { return t < key.Time; });
    FKeys.insert(after, TGCurveKey{time, value});
}

// Finds the pair of keys with k1.Time <= t < k2.Time and evaluates the uniform Catmull-Rom spline
// between them. Example with open keys (0,0) and (1,10): p0=0, p1=0, p2=10, p3=10, and t=0.5 gives
// 0.5*(5+7.5-2.5) = 5.
double TGCatmullRom::GetP(double t) const {
    const size_t n = FKeys.size();
    if (n < 2) {
        throw EGError("TGCatmullRom.GetP", Format("A curve needs 2 keys, it has %zu", n));
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        const TGCurveKey& k1 = FKeys[i];
        const TGCurveKey& k2 = FKeys[i + 1];
        if (!(k1.Time <= t && t < k2.Time)) {
            continue;
        }
        const double p1 = k1.Value;
        const double p2 = k2.Value;
        // At the ends, an open curve repeats the end key. A closed curve takes the second-to-last
        // and the second key, which joins smoothly when the first and last keys hold the same
        // value.
        double p0 = i > 0 ? FKeys[i - 1].Value : (Closed ? FKeys[n - 2].Value : p1);
        double p3 = i + 2 < n ? FKeys[i + 2].Value : (Closed ? FKeys[1].Value : p2);
        const double s = (t - k1.Time) / (k2.Time - k1.Time);
        return 0.5 * (2 * p1 + (p2 - p0) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s * s +
                      (3 * p1 - p0 - 3 * p2 + p3) * s * s * s);
    }
    // Outside every interval: t at or past the last key's time gives the last value, while earlier
    // times and NaN give the first value.
    return t > FKeys.front().Time ? FKeys.back().Value : FKeys.front().Value;
}

// ---- channels ----

TGChannel::TGChannel(TGResManager* resManager, TGChannel* root) : FResManager(resManager), FRoot(root) {}

TGChannel::~TGChannel() = default;

// Saves only the TGChannelStateRec slice, the channel's plain drawing state, on FStack. PopState
// restores the latest save and throws when nothing is saved.
void TGChannel::PushState() {
    FStack.push_back(static_cast<const TGChannelStateRec&>(*this));
}

void TGChannel::PopState() {
    if (FStack.empty()) {
        throw EGError("TGChannel.PopState", "Empty stack");
    }
    static_cast<TGChannelStateRec&>(*this) = std::move(FStack.back());
    FStack.pop_back();
}

// Stores a one-shot alpha byte for the next Draw, which uses it and then resets it to -1. Example:
// 0.5 gives 127.5, which rounds to 128.
void TGChannel::SetAlpha(double a) {
    FPendingAlpha = static_cast<int>(ByteOf(a * 255.0));
}

TGSequence& TGChannel::Sequence() {
    if (SeqId.empty()) {
        throw EGError("TGChannel.Sprite", "The channel has no sequence");
    }
    if (!FResManager) {
        throw EGError("TGChannel.Sprite", Format("No resource manager to find \"%s\"", SeqId.c_str()));
    }
    // The cached pointer is reused only while the id and the resource manager's UpdateCount are
    // unchanged. It is nulled before the lookup so that a throwing GetSeq leaves nothing stale to
    // reuse.
    if (!FSequence || FSequenceId != SeqId || FSequenceUpdateCount != FResManager->UpdateCount()) {
        FSequence = nullptr;
        FSequence = &FResManager->GetSeq(SeqId);
        FSequenceId = SeqId;
        FSequenceUpdateCount = FResManager->UpdateCount();
    }
    return *FSequence;
}

TGSprite& TGChannel::Sprite() {
    return Sequence().GetSprite(Frame);
}

void TGChannel::Draw() {
    if (SeqId.empty() || !Visible) {
        return;
    }
    // On the stack: every channel of every animotion walks its chain each frame.
    std::array<const TGChannel*, MaxChainLength + 1> chain;
    size_t length = 0;
    // The walk stops at FRoot, so the root is appended only once, at the end. A channel without a
    // root, such as the root itself, collects only its own Parent links.
    for (const TGChannel* member = this; member && member != FRoot; member = member->Parent) {
        if (static_cast<int>(length) == MaxChainLength) {
            throw EGError("TGChannel.Draw",
                          Format("The parent chain is longer than %d channels (Parent links make a cycle)",
                                 MaxChainLength));
        }
        chain[length++] = member;
    }
    if (FRoot) {
        chain[length++] = FRoot;
    }
    // One hidden member of the chain hides this channel.
    for (size_t i = 0; i < length; ++i) {
        if (!chain[i]->Visible) {
            return;
        }
    }

    // p is the origin and u, v are the axis vectors in screen space. Going from the root down,
    // each member's X and Y are placed along the axes built so far, then its scale and rotation
    // transform those axes. Example: root at (100,50) with unit axes and a child with X=10,
    // ScaleX=2 give p=(110,50), u=(2,0).
    TGPointD p{0.0, 0.0};
    TGPointD u{1.0, 0.0};
    TGPointD v{0.0, 1.0};
    uint32_t color = 0xFFFFFFFF;
    for (size_t i = length; i-- > 0;) {
        const TGChannel& member = *chain[i];
        p = {p.X + member.X * u.X + member.Y * v.X, p.Y + member.X * u.Y + member.Y * v.Y};
        TGPointD a{member.ScaleX, 0.0};
        TGPointD b{0.0, member.ScaleY};
        // Near-zero angles skip the trigonometry.
        if (std::abs(member.Angle) > 0.0001) {
            const double theta = member.Angle * std::numbers::pi / 180.0;
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            a = {a.X * c - a.Y * s, a.X * s + a.Y * c};
            b = {b.X * c - b.Y * s, b.X * s + b.Y * c};
        }
        const TGPointD newU{a.X * u.X + a.Y * v.X, a.X * u.Y + a.Y * v.Y};
        const TGPointD newV{b.X * u.X + b.Y * v.X, b.X * u.Y + b.Y * v.Y};
        u = newU;
        v = newV;
        // Colours multiply down the chain, so a parent's alpha or tint reaches every child.
        color = Modulate(color, member.Color);
    }

    TGSprite& sprite = Sprite();
    const double w = sprite.Width();
    const double h = sprite.Height();
    // The pivot offset is in sprite pixels. It is mapped through the final axes and subtracted so
    // that the pivot lands on p.
    TGPointD offset;
    switch (Pivot) {
    case pvLeftMiddle:
        offset = {0.0, h / 2};
        break;
    case pvLeftTop:
        offset = {0.0, 0.0};
        break;
    case pvCenter:
        offset = {w / 2, h / 2};
        break;
    case pvLeftBottom:
        offset = {0.0, h};
        break;
    case pvCenterTop:
        offset = {w / 2, 0.0};
        break;
    case pvBottomMiddle:
        offset = {w / 2, h};
        break;
    default:
        offset = {static_cast<double>(PivotPoint.X), static_cast<double>(PivotPoint.Y)};
        break;
    }
    p = {p.X - offset.X * u.X - offset.Y * v.X, p.Y - offset.X * u.Y - offset.Y * v.Y};
    // The pending alpha replaces the composed alpha but keeps the composed RGB.
    if (FPendingAlpha >= 0) {
        color = (color & 0x00FFFFFF) | (static_cast<uint32_t>(FPendingAlpha) << 24);
        FPendingAlpha = -1;
    }
    sprite.DrawOnAxes(p, u, v, nullptr, color, Blending);
}

// ---- segments ----

TGSegment::TGSegment(TGActiveChannel& channel) : FChannel(channel) {}

TGSegment::~TGSegment() = default;

void TGSegment::Capture() {
    Tag = FChannel.Tag;
}

// Attributes that are missing keep the current values, including the loop flags.
void TGSegment::Import(const IGXMLNode& node) {
    Length = node.GetFloatDef("Length", Length);
    if (node.HasAttribute("LoopStart")) {
        SetLoopStart(node.GetBool("LoopStart"));
    }
    if (node.HasAttribute("LoopEnd")) {
        SetLoopEnd(node.GetBool("LoopEnd"));
    }
    StartTime = node.GetFloatDef("StartTime", StartTime);
}

// A negative length would end before the segment starts and never be passed; it ends where it
// starts, as a segment of no length does.
double TGSegment::EndTime() const {
    return StartTime + std::max(Length, 0.0);
}

// The loop markers live on the channel as segment pointers, so a channel has at most one loop
// start and one loop end; setting either on another segment moves it there.
bool TGSegment::IsLoopStart() const {
    return FChannel.LoopStart == this;
}

// Clearing clears the channel's loop start whichever segment holds it, so a later segment of an
// XML time line can switch off a loop set up by an earlier one.
void TGSegment::SetLoopStart(bool value) {
    FChannel.LoopStart = value ? this : nullptr;
}

bool TGSegment::IsLoopEnd() const {
    return FChannel.LoopEnd == this;
}

void TGSegment::SetLoopEnd(bool value) {
    FChannel.LoopEnd = value ? this : nullptr;
}

// Progress is not clamped. Example: StartTime 2, Length 4 and time 3 give 0.25; a time before
// StartTime gives a negative value.
double TGSegment::Progress(double time) const {
    if (Length < ShortestLength) {
        return 1.0;
    }
    return (time - StartTime) / Length;
}

TGClipSeg::TGClipSeg(TGActiveChannel& channel, TGResManager* resManager)
    : TGSegment(channel), FResManager(resManager) {}

// Takes the channel's current sequence and pivot, so a clip whose fields are never set keeps
// showing what the channel had.
void TGClipSeg::Capture() {
    TGSegment::Capture();
    PivotPoint = Channel().PivotPoint;
    Pivot = Channel().Pivot;
    SeqId = Channel().SeqId;
}

void TGClipSeg::Apply(double time) {
    if (SeqId.empty()) {
        return;
    }
    const double p = Progress(time);
    // The frame is clamped between the two ends in either order, so reversed clips work. Example:
    // StartFrame 0, EndFrame 9 and p=0.5 give 4.5, which rounds to 4 under ties to even.
    const int64_t low = std::min(StartFrame, EndFrame);
    const int64_t high = std::max(StartFrame, EndFrame);
    const double frame = StartFrame + (static_cast<double>(EndFrame) - StartFrame) * p;
    TGActiveChannel& channel = Channel();
    channel.SeqId = SeqId;
    channel.Frame = static_cast<int32_t>(RoundInto(frame, low, high));
    channel.Pivot = Pivot;
    channel.PivotPoint = PivotPoint;
}

void TGClipSeg::Import(const IGXMLNode& node) {
    TGSegment::Import(node);
    // FPS is handled after SeqId and the frame attributes, so it overwrites StartFrame, EndFrame
    // and Length from the sequence's frame count.
    SeqId = node.GetString("SeqId");
    StartFrame = node.GetIntDef("StartFrame", StartFrame);
    EndFrame = node.GetIntDef("EndFrame", EndFrame);
    if (node.HasAttribute("FPS")) {
        WithLocation(node, [&] {
            SetFPS(node.GetFloat("FPS"));
            return 0;
        });
    }
    if (node.HasAttribute("Pivot")) {
        Pivot = WithLocation(node, [&] { return StrToPivot(node.GetString("Pivot")); });
    }
}

// A rate of 0 or below would make the clip endless or run backwards in time.
void TGClipSeg::SetFPS(double fps) {
    // Also rejects NaN. Example: 12 frames at 24 fps give frames 0..11 over Length 0.5.
    if (!(fps > 0.0)) {
        throw EGError("TGClipSeg.SetFPS", Format("FPS must be above 0, not %g", fps));
    }
    const int count = Seq().Count();
    StartFrame = 0;
    EndFrame = count - 1;
    Length = count / fps;
}

// Unlike TGChannel::Sequence, this looks the sequence up on every call.
TGSequence& TGClipSeg::Seq() const {
    if (SeqId.empty()) {
        throw EGError("TGClipSeg.Seq", "The clip has no sequence");
    }
    if (!FResManager) {
        throw EGError("TGClipSeg.Seq", Format("No resource manager to find \"%s\"", SeqId.c_str()));
    }
    return FResManager->GetSeq(SeqId);
}

TGMotionSeg::TGMotionSeg(TGActiveChannel& channel) : TGSegment(channel) {}

// Each curve gets keys at 0 and 1 holding the channel's current value, so a motion without keys of
// its own holds the state. Imported keys at those times overwrite them through the key-time
// tolerance. Alpha is kept as a 0..1 fraction and the colours as 0..255.
void TGMotionSeg::Capture() {
    TGSegment::Capture();
    const TGActiveChannel& channel = Channel();
    const std::pair<TGCatmullRom*, double> defaults[] = {
        {&X, channel.X},
        {&Y, channel.Y},
        {&Angle, channel.Angle},
        {&ScaleX, channel.ScaleX},
        {&ScaleY, channel.ScaleY},
        {&Alpha, (channel.Color >> 24) / 255.0},
        {&Red, static_cast<double>((channel.Color >> 16) & 0xFF)},
        {&Green, static_cast<double>((channel.Color >> 8) & 0xFF)},
        {&Blue, static_cast<double>(channel.Color & 0xFF)},
    };
    for (const auto& [curve, value] : defaults) {
        curve->AddKey(0.0, value);
        curve->AddKey(1.0, value);
    }
}

void TGMotionSeg::Apply(double time) {
    const double t = Progress(time);
    TGActiveChannel& channel = Channel();
    const double previousX = channel.X;
    const double previousY = channel.Y;
    channel.X = X.GetP(t);
    channel.Y = Y.GetP(t);
    // The angle follows the direction from the previous position to the new one. Moves of 0.001 or
    // less keep the old angle, and a near-zero dx gives ±90 directly.
    if (AngleFollowByPath) {
        const double dx = channel.X - previousX;
        const double dy = channel.Y - previousY;
        if (std::max(std::abs(dx), std::abs(dy)) > 0.001) {
            if (std::abs(dx) < 1e-5) {
                channel.Angle = dy > 0 ? 90.0 : -90.0;
            } else {
                channel.Angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
            }
        }
    } else {
        channel.Angle = Angle.GetP(t);
    }
    const uint32_t alpha = ByteOf(Alpha.GetP(t) * 255.0);
    uint32_t rgb = channel.Color & 0x00FFFFFF;
    // RGB is driven only when Red has at least two keys, which Capture gives it. Alpha is always
    // driven.
    if (Red.KeyCount() >= 2) {
        rgb = ByteOf(Red.GetP(t)) << 16 | ByteOf(Green.GetP(t)) << 8 | ByteOf(Blue.GetP(t));
    }
    channel.Color = alpha << 24 | rgb;
    channel.ScaleX = ScaleX.GetP(t);
    channel.ScaleY = ScaleY.GetP(t);
}

void TGMotionSeg::Import(const IGXMLNode& node) {
    TGSegment::Import(node);
    X.Closed = node.GetBoolDef("ClosedX", false);
    Y.Closed = node.GetBoolDef("ClosedY", false);
    ScaleX.Closed = node.GetBoolDef("ClosedScaleX", false);
    ScaleY.Closed = node.GetBoolDef("ClosedScaleY", false);
    Angle.Closed = node.GetBoolDef("ClosedAngle", false);
    AngleFollowByPath = node.GetBoolDef("AngleFollowByPath", false);
    // Each curve reads child nodes named after it, each with a time "T" and a value in its text.
    // Import only adds keys, so it merges with the keys Capture set.
    const std::pair<const char*, TGCatmullRom*> curves[] = {
        {"X", &X}, {"Y", &Y}, {"ScaleX", &ScaleX}, {"ScaleY", &ScaleY}, {"Angle", &Angle}, {"Alpha", &Alpha}};
    for (const auto& [name, curve] : curves) {
        PGXMLCollection keys = node.GetCollection(name);
        for (size_t i = 0; i < keys->Count(); ++i) {
            PGXMLNode key = keys->GetItem(i);
            curve->AddKey(key->GetFloat("T"), ReadKeyValue(*key));
        }
    }
    // Each colour key adds Red, Green and Blue keys at the same time. These curves have no Closed
    // flag.
    PGXMLCollection colors = node.GetCollection("Color");
    for (size_t i = 0; i < colors->Count(); ++i) {
        PGXMLNode key = colors->GetItem(i);
        const double t = key->GetFloat("T");
        const uint32_t color = ReadColorKey(*key);
        Red.AddKey(t, (color >> 16) & 0xFF);
        Green.AddKey(t, (color >> 8) & 0xFF);
        Blue.AddKey(t, color & 0xFF);
    }
}

// ---- channels with time lines ----

TGActiveChannel::~TGActiveChannel() = default;

// The channel owns the segment; the returned reference lasts until ClearSegments.
TGClipSeg& TGActiveChannel::AddClipSeg() {
    auto segment = std::make_unique<TGClipSeg>(*this, ResManager());
    TGClipSeg& result = *segment;
    AddSegment(std::move(segment));
    return result;
}

TGMotionSeg& TGActiveChannel::AddMotionSeg() {
    auto segment = std::make_unique<TGMotionSeg>(*this);
    TGMotionSeg& result = *segment;
    AddSegment(std::move(segment));
    return result;
}

// The new segment starts where the time line ends and captures the state found there, so
// that a motion without keys holds that state.
void TGActiveChannel::AddSegment(std::unique_ptr<TGSegment> segment) {
    // Applies every existing segment at its end to reach the time line's end state, lets the new
    // segment capture that state, and then restores the channel. If a step throws, the state is
    // restored and the new segment is dropped.
    PushState();
    try {
        for (const auto& existing : FSegments) {
            existing->Apply(existing->EndTime());
        }
        segment->StartTime = EndTime();
        segment->Capture();
    } catch (...) {
        PopState();
        throw;
    }
    FSegments.push_back(std::move(segment));
    PopState();
}

void TGActiveChannel::ClearSegments() {
    LoopStart = nullptr;
    LoopEnd = nullptr;
    FSegments.clear();
    // The generation change tells a running Advance that its segments were freed.
    ++FGeneration;
}

double TGActiveChannel::EndTime() const {
    // An empty time line ends at the current time, so a first segment starts there.
    return FSegments.empty() ? FTime : FSegments.back()->EndTime();
}

void TGActiveChannel::SetTime(double t) {
    // Clamps only from above; no segment is applied here.
    FTime = std::min(t, EndTime());
}

void TGActiveChannel::Advance(double dt) {
    const double time = FTime;
    const uint64_t generation = FGeneration;
    bool loopEndReached = false;
    // Handlers may add segments (the list grows) or clear them (the generation changes). After
    // a clear the rest of the step is dropped and the time stays, so that segments a handler
    // appends to the emptied time line begin with the next step.
    for (size_t i = 0; i < FSegments.size(); ++i) {
        TGSegment* segment = FSegments[i].get();
        const double start = segment->StartTime;
        const double end = segment->EndTime();
        // A segment starting within the step window [time, time+dt) shows its start state, sets
        // the channel's Tag and fires OnStart.
        if (time <= start && start < time + dt) {
            segment->Apply(start);
            Tag = segment->Tag;
            if (segment->OnStart) {
                // A handler may clear the time line and so free the segment that holds it: the
                // call runs on a copy, whose captures outlive the segment.
                auto onStart = segment->OnStart;
                onStart(*segment);
                if (FGeneration != generation) {
                    return;
                }
            }
        }
        if (start <= time + dt && time + dt < end) {
            segment->Apply(time);
        }
        // A segment ending within the window shows its end state, notes whether it is the loop
        // end, and fires OnFinish.
        if (time <= end && end < time + dt) {
            loopEndReached = loopEndReached || segment == LoopEnd;
            segment->Apply(end);
            if (segment->OnFinish) {
                auto onFinish = segment->OnFinish;
                onFinish(*segment);
                if (FGeneration != generation) {
                    return;
                }
            }
        } else if (dt <= 0.0 && end <= start && start == time) {
            // Standing on a segment of no length: show its end state; its events come with the
            // first step that passes it.
            segment->Apply(end);
        }
    }
    FTime = time + dt;
    // The jump comes after the whole pass. Example: A over [0,1) is the loop start and B over
    // [1,3) the loop end; a step of 0.2 from 2.9 ends B and sets the time to 0.
    if (loopEndReached && LoopStart) {
        FTime = LoopStart->StartTime;
    }
}

// A time line whose last segment has no length is over as soon as its time is reached, so an
// effect made only of such segments counts as finished at once instead of a frame later.
bool TGActiveChannel::IsFinished() const {
    if (FSegments.empty()) {
        return true;
    }
    // A channel with a loop start never finishes.
    if (LoopStart) {
        return false;
    }
    const double end = EndTime();
    return FTime > end || (FTime >= end && FSegments.back()->Length <= 0.0);
}

// ---- the animotion ----

TGAnimotion::TGAnimotion(TGBaseAppData& app) : TGAnimotion(app.ResManager.get(), nullptr) {}

TGAnimotion::TGAnimotion(TGResManager* resManager, TGTimer* timer)
    : FResManager(resManager), FTimer(timer), FRoot(std::make_unique<TGActiveChannel>(resManager, nullptr)) {
    // The root starts visible and has no root of its own. Every channel that GetChannel creates
    // hangs under it, so its position, visibility and colour apply to all of them.
    FRoot->Visible = true;
}

TGAnimotion::~TGAnimotion() = default;

double TGAnimotion::GetX() const {
    return FRoot->X;
}
double TGAnimotion::GetY() const {
    return FRoot->Y;
}
void TGAnimotion::SetX(double x) {
    FRoot->X = x;
}
void TGAnimotion::SetY(double y) {
    FRoot->Y = y;
}
bool TGAnimotion::GetVisible() const {
    return FRoot->Visible;
}
void TGAnimotion::SetVisible(bool visible) {
    FRoot->Visible = visible;
}

void TGAnimotion::CheckId(int id, const char* context) {
    // Valid ids are 0..ChannelCount-1; any other id throws, naming the range.
    if (id < 0 || id >= ChannelCount) {
        throw EGError(context,
                      Format("Range check error: channel id %d is outside 0..%d", id, ChannelCount - 1));
    }
}

TGActiveChannel& TGAnimotion::GetChannel(int id) {
    CheckId(id, "TGAnimotion.GetChannel");
    const auto index = static_cast<size_t>(id);
    // The slot list grows to id+1, with empty slots left null. References handed out stay valid
    // across the growth because each channel sits in its own unique_ptr.
    if (index >= FChannels.size()) {
        FChannels.resize(index + 1);
    }
    auto& slot = FChannels[index];
    if (!slot) {
        slot = std::make_unique<TGActiveChannel>(FResManager, FRoot.get());
    }
    return *slot;
}

bool TGAnimotion::HasChannel(int id) const {
    // Unlike GetChannel, this never creates a channel.
    return id >= 0 && static_cast<size_t>(id) < FChannels.size() && FChannels[static_cast<size_t>(id)];
}

TGClipSeg& TGAnimotion::AddClipSeg(int id) {
    return GetChannel(id).AddClipSeg();
}

TGMotionSeg& TGAnimotion::AddMotionSeg(int id) {
    return GetChannel(id).AddMotionSeg();
}

void TGAnimotion::ClearChannels() {
    // The root may have been hung under a channel by code; it must not point at a freed one.
    if (FRoot->Parent != nullptr) {
        FRoot->Parent = nullptr;
    }
    // Destroys every channel, so references from earlier GetChannel calls no longer refer to them.
    FChannels.clear();
}

void TGAnimotion::ClearSegments() {
    for (size_t id = 0; id < FChannels.size(); ++id) {
        if (TGActiveChannel* slot = FChannels[id].get()) {
            slot->ClearSegments();
        }
    }
}

void TGAnimotion::Import(const IGXMLNode& node) {
    PGXMLCollection channels = node.GetCollection("Channel");
    for (size_t i = 0; i < channels->Count(); ++i) {
        ImportChannel(*channels->GetItem(i));
    }
}

void TGAnimotion::ImportChannel(const IGXMLNode& node) {
    // A missing Id means channel 0. Missing attributes keep the channel's values, so importing
    // onto an existing channel merges into it.
    const int id = node.GetIntDef("Id", 0);
    WithLocation(node, [&] {
        CheckId(id, "TGAnimotion.Import");
        return 0;
    });
    TGActiveChannel& channel = GetChannel(id);
    channel.X = node.GetFloatDef("X", channel.X);
    channel.Y = node.GetFloatDef("Y", channel.Y);
    channel.Angle = node.GetFloatDef("Angle", channel.Angle);
    channel.ScaleX = node.GetFloatDef("ScaleX", channel.ScaleX);
    channel.ScaleY = node.GetFloatDef("ScaleY", channel.ScaleY);
    channel.Visible = node.GetBoolDef("Visible", channel.Visible);
    if (node.HasAttribute("Pivot")) {
        channel.Pivot = WithLocation(node, [&] { return StrToPivot(node.GetString("Pivot")); });
    }
    channel.SeqId = node.GetStringDef("SeqId", channel.SeqId);
    channel.Frame = node.GetIntDef("Frame", channel.Frame);
    if (node.HasAttribute("Blending")) {
        channel.Blending = WithLocation(node, [&] { return StrToBlending(node.GetString("Blending")); });
    }
    if (node.HasAttribute("Parent")) {
        const int parentId = node.GetInt("Parent");
        WithLocation(node, [&] {
            CheckId(parentId, "TGAnimotion.Import");
            return 0;
        });
        TGChannel* parent = &GetChannel(parentId);
        // Code may have linked channels into a cycle already; the walk stops after as many
        // steps as there are channels.
        int steps = 0;
        // Walks up from the parent; reaching the channel itself, or taking more than
        // MaxChainLength steps, rejects the link.
        for (const TGChannel* up = parent; up; up = up->Parent) {
            if (up == &channel || ++steps > TGChannel::MaxChainLength) {
                throw EGError(
                    "TGAnimotion.Import",
                    Located(Format("Parent %d of channel %d makes a cycle of Parent links", parentId, id),
                            node));
            }
        }
        channel.Parent = parent;
    }
    channel.Color = node.GetColorDef("Color", channel.Color);

    PGXMLCollection segments = node.GetCollection("Segment");
    // Segments are appended after the channel's existing ones, each starting where the time line
    // then ends.
    for (size_t i = 0; i < segments->Count(); ++i) {
        ImportSegment(channel, *segments->GetItem(i));
    }
}

void TGAnimotion::ImportSegment(TGActiveChannel& channel, const IGXMLNode& node) {
    // Only the types "Motion" and "Clip" are accepted; any other throws with the node's location.
    const std::string type = node.GetString("Type");
    if (type == "Motion") {
        channel.AddMotionSeg().Import(node);
    } else if (type == "Clip") {
        channel.AddClipSeg().Import(node);
    } else {
        throw EGError("TGAnimotion.Import",
                      Located(Format("Unknown segment type \"%s\"", type.c_str()), node));
    }
}

void TGAnimotion::Render(bool update) {
    // Advances by the timer's step before drawing; without a timer nothing advances here.
    if (update && FTimer) {
        UpdateByTimer();
    }
    if (!FRoot->Visible) {
        return;
    }
    // Channels draw in ascending id, so a higher id is drawn after a lower one.
    for (size_t id = 0; id < FChannels.size(); ++id) {
        if (TGActiveChannel* slot = FChannels[id].get()) {
            slot->Draw();
        }
    }
}

void TGAnimotion::Update(double dt) {
    // While paused no time passes; Render still draws.
    if (FPaused) {
        return;
    }
    // The size is read again after every channel, and no reference into the list is held
    // across a call: a segment handler may create channels, and those above the one it runs
    // on advance in this same step.
    for (size_t id = 0; id < FChannels.size(); ++id) {
        if (TGActiveChannel* slot = FChannels[id].get()) {
            slot->Advance(dt);
        }
    }
    // The root advances after every channel.
    FRoot->Advance(dt);
}

void TGAnimotion::UpdateByTimer() {
    if (!FTimer) {
        throw EGError("TGAnimotion.UpdateByTimer", "The animotion has no timer");
    }
    Update(FTimer->Step);
}

void TGAnimotion::SetTime(double t) {
    for (size_t id = 0; id < FChannels.size(); ++id) {
        if (TGActiveChannel* slot = FChannels[id].get()) {
            slot->SetTime(t);
        }
    }
    FRoot->SetTime(t);
}

void TGAnimotion::AlignEnds() {
    double longest = 0.0;
    // Only channels without a loop start are aligned, since looping channels never end.
    auto aligned = [](const TGActiveChannel& channel) { return !channel.LoopStart; };
    for (const auto& slot : FChannels) {
        if (slot && aligned(*slot)) {
            longest = std::max(longest, slot->EndTime() - slot->Time());
        }
    }
    for (auto& slot : FChannels) {
        if (slot && aligned(*slot)) {
            const double remaining = slot->EndTime() - slot->Time();
            if (remaining < longest - 1e-5) {
                // The padding motion captures the channel's end state and holds it. Example: A has
                // 2 s left and B 0.5 s, so B gets a 1.5 s motion.
                slot->AddMotionSeg().Length = longest - remaining;
            }
        }
    }
}

// Finished only when every existing channel and the root are.
bool TGAnimotion::IsFinished() const {
    for (const auto& slot : FChannels) {
        if (slot && !slot->IsFinished()) {
            return false;
        }
    }
    return FRoot->IsFinished();
}

// ---- builders ----

TGClipSeg& AddClip(IGAnimotion& animotion, int channel, int parent, const std::string& seqId, uint8_t pivot,
                   double fps, bool loopStart, bool loopEnd) {
    TGClipSeg& clip = animotion.AddClipSeg(channel);
    // SeqId must be set before SetFPS, which reads the sequence's frame count and throws if it
    // cannot be found.
    clip.SeqId = seqId;
    clip.Pivot = pivot;
    clip.SetFPS(fps);
    clip.SetLoopStart(loopStart);
    clip.SetLoopEnd(loopEnd);
    // Hangs the channel under `parent`, replacing its default link to the root.
    animotion.GetChannel(channel).Parent = &animotion.GetChannel(parent);
    return clip;
}

TGMotionSeg& AddMove(IGAnimotion& animotion, int channel, double xStart, double yStart, double xEnd,
                     double yEnd, double length, double alphaStart, double alphaEnd, double angleStart,
                     double angleEnd) {
    TGMotionSeg& move = animotion.AddMotionSeg(channel);
    // The 0 and 1 keys overwrite the ones Capture set. Scale and colour keep the channel's
    // captured values.
    const std::tuple<TGCatmullRom*, double, double> keys[] = {
        {&move.X, xStart, xEnd},
        {&move.Y, yStart, yEnd},
        {&move.Alpha, alphaStart, alphaEnd},
        {&move.Angle, angleStart, angleEnd},
    };
    for (const auto& [curve, start, end] : keys) {
        curve->AddKey(0.0, start);
        curve->AddKey(1.0, end);
    }
    move.Length = length;
    return move;
}

// ---- clocks ----

TGGameAnimotion::TGGameAnimotion(TGBaseAppData& app)
    : TGAnimotion(app.ResManager.get(), app.GameClock.get()) {}

// Driven by the interface clock, whereas TGGameAnimotion follows the game clock.
TGInterfaceAnimotion::TGInterfaceAnimotion(TGBaseAppData& app)
    : TGAnimotion(app.ResManager.get(), app.InterfaceClock.get()) {}

} // namespace qm
