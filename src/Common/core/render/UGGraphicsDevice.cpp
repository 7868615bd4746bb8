#include "UGGraphicsDevice.h"

#include "UGError.h"
#include "UGStrings.h"
#include "UGWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

namespace qm {

int BytesPerPixel(int format) {
    return format == pfA8R8G8B8 ? 4 : 2;
}

namespace {

// Whether two rectangles share at least one pixel.
bool Overlap(const TGRect& a, const TGRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

} // namespace

// A texture whose texels live with the renderer. The engine keeps a copy of them only until the
// texture is first drawn with (while it is being filled, and for textures that are only filled
// and read, like the pages a pool is built on); from then on the renderer holds the only copy.
// Without the copy, a lock for reading fetches the texels from the renderer, and so does a lock
// for writing over texels written before; texels never written are clear, so a lock for writing
// over fresh texels (an atlas's new placement) costs only its rectangle.
class TGGraphicsDevice::TGTexture : public IGTexture {
public:
    TGTexture(TGGraphicsDevice& device, int width, int height, int format, bool renderTarget,
              std::unique_ptr<IGBackendTexture> backend)
        : FDevice(device), FWidth(width), FHeight(height), FFormat(format), FRenderTarget(renderTarget),
          FBackend(std::move(backend)) {
        if (FRenderTarget) {
            // Render targets live in the renderer's memory: they go when the display is lost
            // and come back, empty, when it is restored.
            FDevice.RegisterLostRestore(
                this, [this] { FBackend.reset(); },
                [this] { FBackend = FDevice.FBackend.CreateTexture(FWidth, FHeight, FFormat, true); });
        } else {
            FTexels.resize(WholeBytes());
        }
        FDevice.FLiveTextures.insert(this);
    }
    ~TGTexture() override {
        FDevice.FLiveTextures.erase(this);
        FDevice.UnregisterLostRestore(this);
    }

    int Format() const override { return FFormat; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool IsRenderTarget() const override { return FRenderTarget; }

    TGLockedRect Lock(const TGRect* rect, bool writable) override {
        if (FLocked) {
            throw EGError("TGTexture.Lock", "the texture is already locked");
        }
        TGRect whole{0, 0, FWidth, FHeight};
        TGRect area = rect ? *rect : whole;
        if (area.Left < 0 || area.Top < 0 || area.Right > FWidth || area.Bottom > FHeight ||
            area.Left > area.Right || area.Top > area.Bottom) {
            throw EGError("TGTexture.Lock",
                          qm::Format("rectangle (%d, %d, %d, %d) outside the %dx%d texture", area.Left,
                                     area.Top, area.Right, area.Bottom, FWidth, FHeight));
        }
        // Batched and recorded draws may sample this texture or draw into it: they must reach
        // the renderer before its texels are read back or replaced.
        if (FRenderTarget || writable) {
            FDevice.Flush();
            FDevice.SubmitRecorded();
        }
        const size_t bytes = static_cast<size_t>(BytesPerPixel(FFormat));
        if (!FTexels.empty()) {
            FLockedBits = FTexels.data() + static_cast<size_t>(area.Top) * Pitch() + area.Left * bytes;
            FLockedPitch = Pitch();
        } else if (writable && !FRenderTarget && !OverlapsWritten(area)) {
            FLockedPitch = static_cast<int>(static_cast<size_t>(area.Width()) * bytes);
            FScratch.assign(static_cast<size_t>(FLockedPitch) * static_cast<size_t>(area.Height()), 0);
            FLockedBits = FScratch.data();
        } else {
            FScratch.assign(WholeBytes(), 0);
            if (FBackend) {
                FBackend->Download(FScratch.data());
            }
            FLockedBits = FScratch.data() + static_cast<size_t>(area.Top) * Pitch() + area.Left * bytes;
            FLockedPitch = Pitch();
        }
        FLocked = true;
        FWritable = writable;
        FLockedRect = area;
        return {FLockedPitch, FLockedBits};
    }

    void Unlock() override {
        if (!FLocked) {
            return;
        }
        FLocked = false;
        if (FWritable) {
            FDevice.TextureChanged();
            if (FLockedRect.Width() > 0 && FLockedRect.Height() > 0) {
                FWritten.push_back(FLockedRect);
            }
        }
        if (FWritable && FBackend && FLockedRect.Width() > 0 && FLockedRect.Height() > 0) {
            FBackend->Upload(FLockedRect, FLockedBits, FLockedPitch);
        }
        std::vector<uint8_t>().swap(FScratch);
        FLockedBits = nullptr;
    }

    // The renderer has the texels from now on; the engine's copy goes.
    void DropCopy() {
        if (!FTexels.empty() && !FLocked && FBackend) {
            std::vector<uint8_t>().swap(FTexels);
        }
    }

    IGBackendTexture* Backend() const { return FBackend.get(); }
    uint64_t Serial() const { return FSerial; }

private:
    int Pitch() const { return FWidth * BytesPerPixel(FFormat); }
    size_t WholeBytes() const {
        return static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) *
               static_cast<size_t>(BytesPerPixel(FFormat));
    }
    bool OverlapsWritten(const TGRect& area) const {
        return std::any_of(FWritten.begin(), FWritten.end(),
                           [&](const TGRect& written) { return Overlap(written, area); });
    }

    TGGraphicsDevice& FDevice;
    int FWidth;
    int FHeight;
    int FFormat;
    bool FRenderTarget;
    // The engine's copy until the texture is first drawn with; never for render targets.
    std::vector<uint8_t> FTexels;
    // What a lock without the copy hands out, held only while locked.
    std::vector<uint8_t> FScratch;
    // The rectangles written so far, which a later lock for writing must not find cleared.
    std::vector<TGRect> FWritten;
    std::unique_ptr<IGBackendTexture> FBackend;
    bool FLocked = false;
    bool FWritable = false;
    TGRect FLockedRect;
    uint8_t* FLockedBits = nullptr;
    int FLockedPitch = 0;
    uint64_t FSerial = FDevice.FNextTextureSerial++;
};

class TGGraphicsDevice::TGVertexBuffer : public IGVertexBuffer {
public:
    TGVertexBuffer(int format, int capacity, int stride)
        : FFormat(format), FCapacity(capacity), FStride(stride),
          FData(static_cast<size_t>(capacity) * static_cast<size_t>(stride)) {}

    uint8_t* Lock(int count, bool) override {
        if (count < 0 || count > FCapacity) {
            throw EGError("TGVertexBuffer.Lock",
                          qm::Format("%d vertices asked of a buffer of %d", count, FCapacity));
        }
        FLockedCount = count;
        return FData.data();
    }
    void Unlock() override {}
    int LockedCount() const override { return FLockedCount; }
    int Format() const override { return FFormat; }
    int Capacity() const override { return FCapacity; }
    int Stride() const override { return FStride; }
    const uint8_t* Data() const override { return FData.data(); }

private:
    int FFormat;
    int FCapacity;
    int FStride;
    int FLockedCount = 0;
    std::vector<uint8_t> FData;
};

// The parts of a back buffer that changed triangles reach, as a few rectangles: each corner is
// taken through the viewport it was drawn in, as the renderer does, and each triangle's box
// widened by a margin for the texels filtering reaches beyond its edges. Rectangles that touch
// are joined; beyond MaxParts, the two whose joining adds the fewest pixels are joined.
class TGChangedArea {
public:
    static constexpr int MarginPixels = 2;
    static constexpr size_t MaxParts = 4;

    TGChangedArea(int width, int height) : FWidth(width), FHeight(height) {}

    void SetViewport(const TGRect& rect, double scale, double x, double y) {
        FViewport = rect;
        FScale = scale;
        FOffsetX = x;
        FOffsetY = y;
    }
    // Vertices start with their positions as floats.
    void AddTriangle(const uint8_t* a, const uint8_t* b, const uint8_t* c) { Add(Reach(a, b, c)); }
    // The pixels a triangle may touch, filtering margin included.
    TGRect Reach(const uint8_t* a, const uint8_t* b, const uint8_t* c) const {
        double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
        for (const uint8_t* vertex : {a, b, c}) {
            float position[2];
            std::memcpy(position, vertex, sizeof(position));
            const double x = FViewport.Left + (position[0] + FOffsetX) * FScale + 0.5;
            const double y = FViewport.Top + (position[1] + FOffsetY) * FScale + 0.5;
            if (!std::isfinite(x) || !std::isfinite(y)) {
                return {0, 0, FWidth, FHeight};
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        const auto clamp = [](double value, int high) {
            return static_cast<int32_t>(std::clamp(value, 0.0, static_cast<double>(high)));
        };
        return {.Top = clamp(std::floor(top) - MarginPixels, FHeight),
                .Left = clamp(std::floor(left) - MarginPixels, FWidth),
                .Right = clamp(std::ceil(right) + MarginPixels, FWidth),
                .Bottom = clamp(std::ceil(bottom) + MarginPixels, FHeight)};
    }
    const std::vector<TGRect>& Parts() const { return FParts; }

private:
    static TGRect Joined(const TGRect& a, const TGRect& b) {
        return {.Top = std::min(a.Top, b.Top),
                .Left = std::min(a.Left, b.Left),
                .Right = std::max(a.Right, b.Right),
                .Bottom = std::max(a.Bottom, b.Bottom)};
    }
    static int64_t Pixels(const TGRect& rect) { return int64_t{rect.Width()} * rect.Height(); }
    static bool Touch(const TGRect& a, const TGRect& b) {
        return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
    }

    void Add(TGRect rect) {
        if (rect.Width() <= 0 || rect.Height() <= 0) {
            return;
        }
        for (size_t i = 0; i < FParts.size();) {
            if (Touch(FParts[i], rect)) {
                rect = Joined(FParts[i], rect);
                FParts.erase(FParts.begin() + static_cast<ptrdiff_t>(i));
                i = 0;
            } else {
                ++i;
            }
        }
        FParts.push_back(rect);
        if (FParts.size() > MaxParts) {
            JoinCheapestPair();
        }
    }

    void JoinCheapestPair() {
        size_t first = 0, second = 1;
        int64_t cheapest = INT64_MAX;
        for (size_t i = 0; i < FParts.size(); ++i) {
            for (size_t j = i + 1; j < FParts.size(); ++j) {
                const int64_t added =
                    Pixels(Joined(FParts[i], FParts[j])) - Pixels(FParts[i]) - Pixels(FParts[j]);
                if (added < cheapest) {
                    cheapest = added;
                    first = i;
                    second = j;
                }
            }
        }
        const TGRect joined = Joined(FParts[first], FParts[second]);
        FParts.erase(FParts.begin() + static_cast<ptrdiff_t>(second));
        FParts.erase(FParts.begin() + static_cast<ptrdiff_t>(first));
        Add(joined);
    }

    int FWidth;
    int FHeight;
    TGRect FViewport;
    double FScale = 1.0;
    double FOffsetX = 0.0;
    double FOffsetY = 0.0;
    std::vector<TGRect> FParts;
};

// The renderer calls of one scene, kept until its end so that a scene repeating the last one
// need not be drawn again. Outside a scene, calls go straight through. The list holds the
// textures it names, so a texture released during the scene lives until it has been drawn.
class TGGraphicsDevice::TGDrawList {
public:
    explicit TGDrawList(IGRenderBackend& backend) : FBackend(backend) {}

    void StartRecording() {
        Discard();
        FRecording = true;
    }
    void StopRecording() { FRecording = false; }
    bool Recording() const { return FRecording; }
    uint64_t Hash() const { return FHash; }
    // Whether the recorded calls change any pixel (rather than only the renderer's state).
    bool ChangesPixels() const {
        return std::any_of(FCommands.begin(), FCommands.end(), [](const TCommand& command) {
            return command.Kind == TKind::Draw || command.Kind == TKind::DrawList ||
                   command.Kind == TKind::Clear;
        });
    }
    void Discard() {
        FCommands.clear();
        FVertices.clear();
        FHash = OffsetBasis;
    }

    // Sends the recorded calls in order and forgets them; false when a draw failed.
    bool Submit() {
        const bool ok = SendRecorded();
        FCommands.clear();
        FVertices.clear();
        return ok;
    }

    // Sends the recorded scene once through each clipping rectangle (once unclipped when there
    // are none); it then stands as the picture in the back buffer, which the next scene is
    // compared with. The textures are known by serial number from then on and no longer held.
    bool SubmitAsShown(const std::vector<TGRect>& parts, int width, int height) {
        bool ok = true;
        if (parts.empty()) {
            ok = SendRecorded();
        }
        for (const TGRect& part : parts) {
            FBackend.SetScissor(&part);
            ok = SendClippedTo(part, width, height) && ok;
        }
        if (!parts.empty()) {
            FBackend.SetScissor(nullptr);
        }
        FShown = std::move(FCommands);
        FShownVertices = std::move(FVertices);
        for (TCommand& command : FShown) {
            command.Keep = nullptr;
            command.Texture = nullptr;
        }
        FCommands.clear();
        FVertices.clear();
        return ok;
    }
    void ForgetShown() {
        FShown.clear();
        FShownVertices.clear();
    }

    // The parts of a back buffer of `width` x `height` pixels where the recorded scene differs
    // from the shown one; none when they cannot be compared that way (another sequence of calls
    // or states, drawing into render targets, nothing shown). Empty when they draw the same.
    std::optional<std::vector<TGRect>> ChangedParts(int width, int height) const {
        if (FShown.size() != FCommands.size() || FShown.empty()) {
            return std::nullopt;
        }
        TGChangedArea area(width, height);
        for (size_t i = 0; i < FCommands.size(); ++i) {
            const TCommand& now = FCommands[i];
            const TCommand& shown = FShown[i];
            if (!SameCall(now, shown) || (now.Kind == TKind::Target && now.Value != 0)) {
                return std::nullopt;
            }
            if (now.Kind == TKind::Viewport) {
                area.SetViewport(now.Rect, now.Scale, now.X, now.Y);
            } else if (now.Kind == TKind::Draw || now.Kind == TKind::DrawList) {
                AddChangedVertices(area, now.Kind == TKind::DrawList, now.A, now.B,
                                   FVertices.data() + now.Offset, FShownVertices.data() + shown.Offset);
            }
        }
        return area.Parts();
    }

    void BeginScene() { Add({.Kind = TKind::BeginScene}); }
    void EndScene() { Add({.Kind = TKind::EndScene}); }
    void Clear(uint32_t argb) { Add({.Kind = TKind::Clear, .Value = argb}); }
    void SetRenderTarget(const PGTexture& keep, IGBackendTexture* target, uint64_t serial) {
        Add({.Kind = TKind::Target, .Value = serial, .Texture = target, .Keep = keep});
    }
    void SetViewport(const TGRect& rect, double scale, double x, double y) {
        Add({.Kind = TKind::Viewport, .Rect = rect, .Scale = scale, .X = x, .Y = y});
    }
    void SetVertexFormat(TGVertexFormat format) { Add({.Kind = TKind::Format, .A = format}); }
    void SetBlendMode(TGBlendMode mode) { Add({.Kind = TKind::Blend, .A = mode}); }
    void SetStage(int stage, const PGTexture& keep, IGBackendTexture* texture, uint64_t serial,
                  TGTextureFilter filter, TGColorOp op) {
        Add({.Kind = TKind::Stage,
             .A = stage,
             .B = filter,
             .C = op,
             .Value = serial,
             .Texture = texture,
             .Keep = keep});
    }
    void DisableStagesFrom(int stage) { Add({.Kind = TKind::DisableFrom, .A = stage}); }
    // False when the renderer refused the draw (known only when not recording).
    bool DrawStrip(const uint8_t* vertices, int stride, int triangles) {
        return Draw(TKind::Draw, vertices, static_cast<size_t>(triangles) + 2, stride, triangles);
    }
    bool DrawTriangles(const uint8_t* vertices, int stride, int triangles) {
        return Draw(TKind::DrawList, vertices, static_cast<size_t>(triangles) * 3, stride, triangles);
    }

private:
    bool Draw(auto kind, const uint8_t* vertices, size_t count, int stride, int triangles) {
        size_t bytes = count * static_cast<size_t>(stride);
        TCommand command{.Kind = kind, .A = stride, .B = triangles};
        if (!FRecording) {
            return Send(command, vertices);
        }
        command.Offset = FVertices.size();
        FVertices.insert(FVertices.end(), vertices, vertices + bytes);
        HashBytes(vertices, bytes);
        Add(std::move(command));
        return true;
    }

    // Sends the recorded calls in order with only the triangles that reach `part`: the renderer
    // clips the others away in any case, but a software renderer still transforms and sets up
    // every one of them for every part. A strip is sent as a list of its triangles, each with
    // its corners in the order the renderer takes them from the strip, so that it draws the
    // same pixels.
    bool SendClippedTo(const TGRect& part, int width, int height) {
        bool ok = true;
        TGChangedArea area(width, height);
        for (const TCommand& command : FCommands) {
            if (command.Kind == TKind::Viewport) {
                area.SetViewport(command.Rect, command.Scale, command.X, command.Y);
            }
            if (command.Kind != TKind::Draw && command.Kind != TKind::DrawList) {
                ok = Send(command, nullptr) && ok;
                continue;
            }
            const uint8_t* vertices = FVertices.data() + command.Offset;
            const int kept =
                KeepReaching(area, part, command.Kind == TKind::DrawList, command.A, command.B, vertices);
            if (kept == command.B && command.Kind == TKind::DrawList) {
                ok = Send(command, vertices) && ok;
            } else if (kept > 0) {
                ok = FBackend.DrawTriangles(FClipped.data(), command.A, kept) && ok;
            }
        }
        return ok;
    }

    // Fills FClipped with the triangles of the draw that reach the part; their count.
    int KeepReaching(const TGChangedArea& area, const TGRect& part, bool list, int stride, int triangles,
                     const uint8_t* vertices) {
        const auto size = static_cast<size_t>(stride);
        FClipped.clear();
        int kept = 0;
        for (int t = 0; t < triangles; ++t) {
            // A strip's odd triangles are taken with their first two corners swapped.
            const int first = list ? 3 * t : t;
            const int order[3] = {list || t % 2 == 0 ? first : first + 1,
                                  list || t % 2 == 0 ? first + 1 : first, first + 2};
            const uint8_t* a = vertices + static_cast<size_t>(order[0]) * size;
            const uint8_t* b = vertices + static_cast<size_t>(order[1]) * size;
            const uint8_t* c = vertices + static_cast<size_t>(order[2]) * size;
            if (Degenerate(a, b, c) || !Overlap(area.Reach(a, b, c), part)) {
                continue;
            }
            for (const uint8_t* corner : {a, b, c}) {
                FClipped.insert(FClipped.end(), corner, corner + size);
            }
            ++kept;
        }
        return kept;
    }

    // Sends the recorded calls in order; false when a draw failed.
    bool SendRecorded() {
        bool ok = true;
        for (const TCommand& command : FCommands) {
            const bool draws = command.Kind == TKind::Draw || command.Kind == TKind::DrawList;
            ok = Send(command, draws ? FVertices.data() + command.Offset : nullptr) && ok;
        }
        return ok;
    }

    static constexpr uint64_t OffsetBasis = 14695981039346656037ull;
    static constexpr uint64_t Prime = 1099511628211ull;

    enum class TKind : uint8_t {
        BeginScene,
        EndScene,
        Clear,
        Target,
        Viewport,
        Format,
        Blend,
        Stage,
        DisableFrom,
        Draw,
        DrawList
    };
    struct TCommand {
        TKind Kind;
        int A = 0;
        int B = 0;
        int C = 0;
        uint64_t Value = 0; // a colour or the serial number of a texture
        IGBackendTexture* Texture = nullptr;
        PGTexture Keep = nullptr;
        TGRect Rect = {};
        double Scale = 0.0;
        double X = 0.0;
        double Y = 0.0;
        size_t Offset = 0;
    };

    void Add(TCommand command) {
        if (!FRecording) {
            Send(command, nullptr);
            return;
        }
        // The hash covers what the renderer would see, naming textures by serial number, as
        // backend pointers can be reused.
        const int fields[] = {static_cast<int>(command.Kind),
                              command.A,
                              command.B,
                              command.C,
                              command.Rect.Left,
                              command.Rect.Top,
                              command.Rect.Right,
                              command.Rect.Bottom};
        HashBytes(fields, sizeof(fields));
        const uint64_t value = command.Value;
        HashBytes(&value, sizeof(value));
        const double doubles[] = {command.Scale, command.X, command.Y};
        HashBytes(doubles, sizeof(doubles));
        FCommands.push_back(std::move(command));
    }

    // Eight bytes a step: a busy scene carries a hundred kilobytes of vertices, and a byte at a
    // time cost a fifth of the frame. Every step is a bijection of the running hash for a given
    // input word (rotate, exclusive or, multiply by an odd number), so a scene that differs
    // from the last in one word always hashes differently.
    void HashBytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        uint64_t hash = FHash;
        size_t i = 0;
        for (; i + sizeof(uint64_t) <= size; i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof(word));
            hash = (std::rotl(hash, 5) ^ word) * Prime;
        }
        for (; i < size; ++i) {
            hash = (std::rotl(hash, 5) ^ bytes[i]) * Prime;
        }
        FHash = hash;
    }

    bool Send(const TCommand& command, const uint8_t* vertices) {
        switch (command.Kind) {
        case TKind::BeginScene:
            FBackend.BeginScene();
            break;
        case TKind::EndScene:
            FBackend.EndScene();
            break;
        case TKind::Clear:
            FBackend.Clear(static_cast<uint32_t>(command.Value));
            break;
        case TKind::Target:
            FBackend.SetRenderTarget(command.Texture);
            break;
        case TKind::Viewport:
            FBackend.SetViewport(command.Rect, command.Scale, command.X, command.Y);
            break;
        case TKind::Format:
            FBackend.SetVertexFormat(static_cast<TGVertexFormat>(command.A));
            break;
        case TKind::Blend:
            FBackend.SetBlendMode(static_cast<TGBlendMode>(command.A));
            break;
        case TKind::Stage:
            FBackend.SetStage(command.A, command.Texture, static_cast<TGTextureFilter>(command.B),
                              static_cast<TGColorOp>(command.C));
            break;
        case TKind::DisableFrom:
            FBackend.DisableStagesFrom(command.A);
            break;
        case TKind::Draw:
            return FBackend.DrawStrip(vertices, command.A, command.B);
        case TKind::DrawList:
            return FBackend.DrawTriangles(vertices, command.A, command.B);
        }
        return true;
    }

    // The same renderer call with the same state; draws of the same size (their vertices are
    // compared apart).
    static bool SameCall(const TCommand& a, const TCommand& b) {
        return a.Kind == b.Kind && a.A == b.A && a.B == b.B && a.C == b.C && a.Value == b.Value &&
               a.Rect == b.Rect && a.Scale == b.Scale && a.X == b.X && a.Y == b.Y;
    }

    // Grows the area by every triangle with a vertex that differs between the two draws, where
    // it was and where it is now. Triangles with two corners in one place draw nothing: they
    // join the strips of a batch, and their corners may lie anywhere on the screen.
    static void AddChangedVertices(TGChangedArea& area, bool list, int stride, int triangles,
                                   const uint8_t* now, const uint8_t* shown) {
        const int count = list ? 3 * triangles : triangles + 2;
        const auto size = static_cast<size_t>(stride);
        auto vertex = [size](const uint8_t* vertices, int index) {
            return vertices + static_cast<size_t>(index) * size;
        };
        std::vector<bool> changed(static_cast<size_t>(count));
        bool any = false;
        for (int v = 0; v < count; ++v) {
            changed[static_cast<size_t>(v)] = std::memcmp(vertex(now, v), vertex(shown, v), size) != 0;
            any = any || changed[static_cast<size_t>(v)];
        }
        if (!any) {
            return;
        }
        for (int t = 0; t < triangles; ++t) {
            const int first = list ? 3 * t : t;
            if (!changed[static_cast<size_t>(first)] && !changed[static_cast<size_t>(first + 1)] &&
                !changed[static_cast<size_t>(first + 2)]) {
                continue;
            }
            for (const uint8_t* vertices : {now, shown}) {
                if (!Degenerate(vertex(vertices, first), vertex(vertices, first + 1),
                                vertex(vertices, first + 2))) {
                    area.AddTriangle(vertex(vertices, first), vertex(vertices, first + 1),
                                     vertex(vertices, first + 2));
                }
            }
        }
    }

    static bool Degenerate(const uint8_t* a, const uint8_t* b, const uint8_t* c) {
        constexpr size_t position = 2 * sizeof(float);
        return std::memcmp(a, b, position) == 0 || std::memcmp(b, c, position) == 0 ||
               std::memcmp(a, c, position) == 0;
    }

    IGRenderBackend& FBackend;
    bool FRecording = false;
    std::vector<TCommand> FCommands;
    std::vector<uint8_t> FVertices;
    uint64_t FHash = OffsetBasis;
    // The scene now in the back buffer, as sent.
    std::vector<TCommand> FShown;
    std::vector<uint8_t> FShownVertices;
    // The triangles of a draw kept for one part.
    std::vector<uint8_t> FClipped;
};

TGGraphicsDevice::TGGraphicsDevice(IGRenderBackend& backend, IGWindow* window, IGTickSource& ticks,
                                   const PGXMLNode& config)
    : FBackend(backend), FWindow(window), FTicks(ticks), FStack(StackDepth + 1),
      FDrawList(std::make_unique<TGDrawList>(backend)) {
    if (config) {
        int64_t megabytes = config->GetIntDef("DefaultVideoMemoryMb", 512);
        FFallbackVideoMemory = std::max<int64_t>(megabytes, 512) * 1024 * 1024;
    }
}

TGGraphicsDevice::~TGGraphicsDevice() {
    FDrawList.reset();
    State = TGDeviceStateRec();
    FApplied = TGDeviceStateRec();
    FStack.clear();
}

void TGGraphicsDevice::SetMode(int width, int height, double scale) {
    FWidth = width;
    FHeight = height;
    FScale = scale > 0 ? scale : 1.0;
    Flush();
    SubmitRecorded();
    FBackend.SetMode(width, height);
    ResetDevice(false);
}

bool TGGraphicsDevice::IsFullScreen() const {
    return FWindow && FWindow->IsFullScreen();
}

void TGGraphicsDevice::ToggleFullScreen() {
    if (FWindow) {
        FWindow->SetFullScreen(!FWindow->IsFullScreen());
    }
    ResetDevice(true);
}

void TGGraphicsDevice::SetFullScreen(bool wanted) {
    if (IsFullScreen() != wanted) {
        ToggleFullScreen();
    }
}

void TGGraphicsDevice::ResetDevice(bool) {
    Flush();
    SubmitRecorded();
    FLastFrameValid = false;
    for (const TGLostRestore& entry : std::vector<TGLostRestore>(FLostRestore)) {
        if (entry.Lost) {
            entry.Lost();
        }
    }
    for (const TGLostRestore& entry : std::vector<TGLostRestore>(FLostRestore)) {
        if (entry.Restore) {
            entry.Restore();
        }
    }
    FAppliedValid = false;
    State.RenderTarget.reset();
    State.Viewport = TGRect{0, 0, FWidth, FHeight};
    State.ViewOffsetX = 0.0;
    State.ViewOffsetY = 0.0;
}

bool TGGraphicsDevice::BeginFrame() {
    if (FInScene) {
        return true;
    }
    if (FDeviceLost) {
        // The renderer can always be reset: lost objects are rebuilt, and this tick draws
        // nothing so that no time passes while the display was away.
        ResetDevice(false);
        FDeviceLost = false;
        return false;
    }
    uint64_t now = FTicks.NowMs();
    if (!FMeasureStarted) {
        FMeasureStarted = true;
        FLastMeasureMs = now;
    } else if (now - FLastMeasureMs > 100) {
        FFramesPerSecond = FFrameCount * 1000.0 / static_cast<double>(now - FLastMeasureMs);
        FLastMeasureMs = now;
        FFrameCount = 0;
    }
    ++FFrameCount;
    FFrameStats = TGFrameStats();
    FPresentParts.clear();
    FSceneSubmitted = false;
    FDrawList->StartRecording();
    FDrawList->BeginScene();
    FInScene = true;
    FApplied.VertexBuffer.reset();
    return true;
}

void TGGraphicsDevice::ClearScene() {
    ApplyState(true);
    if (!DrawDropped()) {
        FDrawList->Clear(0x00000000u);
    }
}

void TGGraphicsDevice::ClearTarget(uint32_t argb) {
    ApplyState(false);
    if (!DrawDropped()) {
        FDrawList->Clear(argb);
    }
}

void TGGraphicsDevice::EndFrame() {
    if (!FInScene) {
        return;
    }
    Flush();
    FDrawList->EndScene();
    FDrawList->StopRecording();
    FInScene = false;
    if (FFramesUnseen) {
        EndUnseenFrame();
        return;
    }
    uint64_t hash = FDrawList->Hash();
    FFrameSkipped = FSkipSameFrames && !FSceneSubmitted && FLastFrameValid && hash == FLastFrameHash;
    if (FFrameSkipped) {
        FDrawList->Discard();
        // What the skipped scene applied never reached the renderer.
        FAppliedValid = false;
        FFrameStats = TGFrameStats();
    } else {
        SubmitScene();
        FLastFrameHash = hash;
        FLastFrameValid = true;
        FFrameStats.Submitted = true;
    }
    FLastFrameStats = FFrameStats;
}

// The back buffer keeps the last presented scene, so a scene that makes the same calls with
// some vertices moved need only be drawn where they were and where they are: the renderer
// clips every draw to that part, and the pixels outside it are those the whole scene would
// draw there again.
void TGGraphicsDevice::SubmitScene() {
    const int64_t screen = int64_t{FWidth} * FHeight;
    FFrameStats.RedrawnPixels = screen;
    FPresentParts.clear();
    if (FSceneSubmitted) {
        // Part of the scene went to the renderer already: it is drawn whole and compared with
        // nothing next time.
        if (!FDrawList->Submit()) {
            FDrawFailed = true;
        }
        FDrawList->ForgetShown();
        return;
    }
    std::vector<TGRect> parts;
    if (FSkipSameFrames && FLastFrameValid) {
        if (std::optional<std::vector<TGRect>> changed = FDrawList->ChangedParts(FWidth, FHeight)) {
            int64_t pixels = 0;
            for (const TGRect& part : *changed) {
                pixels += int64_t{part.Width()} * part.Height();
            }
            // Drawn whole when the parts cover most of the screen: each part sends the scene again.
            if (pixels * 4 < screen * 3) {
                parts = std::move(*changed);
                FFrameStats.RedrawnPixels = pixels;
            }
        }
    }
    if (!FDrawList->SubmitAsShown(parts, FWidth, FHeight)) {
        FDrawFailed = true;
    }
    FPresentParts = std::move(parts);
}

// What the scene drew into render targets is sent. The back buffer keeps the last seen scene:
// the next seen one may still be skipped as its repeat, unless the unseen scene changed a
// render target that the seen one could show.
void TGGraphicsDevice::EndUnseenFrame() {
    if (FSceneSubmitted || FDrawList->ChangesPixels()) {
        FLastFrameValid = false;
    }
    SubmitRecorded();
    FFrameSkipped = true;
    FLastFrameStats = FFrameStats;
}

void TGGraphicsDevice::PresentFrame() {
    if (FFrameSkipped) {
        return;
    }
    if (!FBackend.Present(FPresentParts)) {
        FDeviceLost = true;
    }
}

void TGGraphicsDevice::SubmitRecorded() {
    if (FInScene) {
        FSceneSubmitted = true;
    }
    if (!FDrawList->Submit()) {
        FDrawFailed = true;
    }
}

std::vector<uint32_t> TGGraphicsDevice::ReadBackBuffer() {
    Flush();
    SubmitRecorded();
    return FBackend.ReadBackBuffer();
}

void TGGraphicsDevice::PushState() {
    if (FDepth + 1 > StackDepth) {
        throw EGError("TGGraphicsDevice.PushState", "Stack overflow");
    }
    ++FDepth;
    FStack[static_cast<size_t>(FDepth)] = State;
}

void TGGraphicsDevice::PopState() {
    if (FDepth == 0) {
        throw EGError("TGGraphicsDevice.PopState", "Empty stack");
    }
    State = FStack[static_cast<size_t>(FDepth)];
    FStack[static_cast<size_t>(FDepth)] = TGDeviceStateRec();
    --FDepth;
}

void TGGraphicsDevice::ApplyState(bool force) {
    bool all = force || !FAppliedValid;
    bool targetChanged = all || State.RenderTarget != FApplied.RenderTarget;
    bool viewportChanged = all || State.Viewport != FApplied.Viewport ||
                           State.ViewOffsetX != FApplied.ViewOffsetX ||
                           State.ViewOffsetY != FApplied.ViewOffsetY;
    // Buffers of one format share the renderer's vertex layout, so only the format counts.
    bool formatChanged =
        State.VertexBuffer &&
        (all || !FApplied.VertexBuffer || State.VertexBuffer->Format() != FApplied.VertexBuffer->Format());
    bool blendChanged = all || State.BlendMode != FApplied.BlendMode;
    bool stagesChanged = all || State.Stages != FApplied.Stages;
    if (!(targetChanged || viewportChanged || formatChanged || blendChanged || stagesChanged)) {
        if (State.VertexBuffer) {
            FApplied.VertexBuffer = State.VertexBuffer;
        }
        return;
    }
    // The batch was made under the old state.
    Flush();
    if (targetChanged) {
        auto* target = static_cast<TGTexture*>(State.RenderTarget.get());
        FDrawList->SetRenderTarget(State.RenderTarget, target ? target->Backend() : nullptr,
                                   target ? target->Serial() : 0);
        FApplied.RenderTarget = State.RenderTarget;
        ++FApplyCounts.RenderTarget;
    }
    if (viewportChanged) {
        FDrawList->SetViewport(State.Viewport, FScale, State.ViewOffsetX, State.ViewOffsetY);
        FApplied.Viewport = State.Viewport;
        FApplied.ViewOffsetX = State.ViewOffsetX;
        FApplied.ViewOffsetY = State.ViewOffsetY;
        ++FApplyCounts.Viewport;
    }
    if (formatChanged) {
        FDrawList->SetVertexFormat(static_cast<TGVertexFormat>(State.VertexBuffer->Format()));
        ++FApplyCounts.VertexFormat;
    }
    if (State.VertexBuffer) {
        FApplied.VertexBuffer = State.VertexBuffer;
    }
    if (blendChanged) {
        FDrawList->SetBlendMode(State.BlendMode);
        FApplied.BlendMode = State.BlendMode;
        ++FApplyCounts.BlendMode;
    }
    if (stagesChanged) {
        int highestTextured = -1;
        for (int i = 0; i < TGDeviceStateRec::StageCount; ++i) {
            const TGStageState& stage = State.Stages[static_cast<size_t>(i)];
            TGStageState& applied = FApplied.Stages[static_cast<size_t>(i)];
            if (stage.Texture) {
                highestTextured = i;
            }
            if (all || !(stage == applied)) {
                auto* texture = static_cast<TGTexture*>(stage.Texture.get());
                if (texture) {
                    texture->DropCopy();
                }
                FDrawList->SetStage(i, stage.Texture, texture ? texture->Backend() : nullptr,
                                    texture ? texture->Serial() : 0, stage.Filter, stage.ColorOp);
                applied = stage;
                ++FApplyCounts.Stages;
            }
        }
        FDrawList->DisableStagesFrom(highestTextured + 1);
    }
    FAppliedValid = true;
}

void TGGraphicsDevice::DrawStrip(int triangles) {
    const IGVertexBuffer* buffer = State.VertexBuffer.get();
    if (!buffer || triangles <= 0 || triangles + 2 > buffer->Capacity()) {
        FDrawFailed = true;
        return;
    }
    ApplyState(false);
    if (DrawDropped()) {
        return;
    }
    if (FBatchVertices > 0 && (FBatchStride != buffer->Stride() || FBatchIsList)) {
        Flush();
    }
    AppendToBatch(*buffer, triangles);
    if (!FInScene) {
        Flush();
    }
}

void TGGraphicsDevice::DrawTriangles(int triangles) {
    const IGVertexBuffer* buffer = State.VertexBuffer.get();
    if (!buffer || triangles <= 0 || static_cast<int64_t>(triangles) * 3 > buffer->Capacity()) {
        FDrawFailed = true;
        return;
    }
    ApplyState(false);
    if (DrawDropped()) {
        return;
    }
    if (FBatchVertices > 0 && (FBatchStride != buffer->Stride() || !FBatchIsList)) {
        Flush();
    }
    AppendListToBatch(*buffer, triangles);
    if (!FInScene) {
        Flush();
    }
}

// Lists join by simply following each other.
void TGGraphicsDevice::AppendListToBatch(const IGVertexBuffer& buffer, int triangles) {
    const size_t stride = static_cast<size_t>(buffer.Stride());
    const size_t count = static_cast<size_t>(triangles) * 3;
    FBatch.insert(FBatch.end(), buffer.Data(), buffer.Data() + count * stride);
    FBatchVertices += static_cast<int>(count);
    FBatchStride = buffer.Stride();
    FBatchIsList = true;
}

// Strips are joined by repeating the last vertex of one and the first of the next, which
// makes triangles without area. Each strip starts at an even vertex, so its triangles keep
// the vertex order they would have when drawn alone, and so the very same pixels.
void TGGraphicsDevice::AppendToBatch(const IGVertexBuffer& buffer, int triangles) {
    const size_t stride = static_cast<size_t>(buffer.Stride());
    const uint8_t* vertices = buffer.Data();
    const size_t count = static_cast<size_t>(triangles) + 2;
    if (FBatchVertices > 0) {
        std::vector<uint8_t> last(FBatch.end() - static_cast<ptrdiff_t>(stride), FBatch.end());
        FBatch.insert(FBatch.end(), last.begin(), last.end());
        ++FBatchVertices;
        do {
            FBatch.insert(FBatch.end(), vertices, vertices + stride);
            ++FBatchVertices;
        } while (FBatchVertices % 2 != 0);
    }
    FBatch.insert(FBatch.end(), vertices, vertices + count * stride);
    FBatchVertices += static_cast<int>(count);
    FBatchStride = buffer.Stride();
    FBatchIsList = false;
}

void TGGraphicsDevice::CountDrawnChanges() {
    if (FFrameStats.DrawCalls == 1) {
        FDrawnTextures.fill(nullptr);
        FDrawnBlend = -1;
    }
    // Vertices without texture coordinates draw no texture, whatever the stages hold.
    const bool textured = FApplied.VertexBuffer && FApplied.VertexBuffer->Format() != vfXYZDiffuse;
    bool texturesChanged = false;
    for (size_t i = 0; i < FDrawnTextures.size(); ++i) {
        const IGTexture* texture = textured ? FApplied.Stages[i].Texture.get() : nullptr;
        texturesChanged = texturesChanged || texture != FDrawnTextures[i];
        FDrawnTextures[i] = texture;
    }
    if (texturesChanged) {
        ++FFrameStats.TextureSwitches;
    }
    if (FApplied.BlendMode != FDrawnBlend) {
        ++FFrameStats.BlendChanges;
        FDrawnBlend = FApplied.BlendMode;
    }
}

void TGGraphicsDevice::Flush() {
    if (FBatchVertices == 0) {
        return;
    }
    ++FFrameStats.DrawCalls;
    CountDrawnChanges();
    const bool drawn = FBatchIsList
                           ? FDrawList->DrawTriangles(FBatch.data(), FBatchStride, FBatchVertices / 3)
                           : FDrawList->DrawStrip(FBatch.data(), FBatchStride, FBatchVertices - 2);
    if (!drawn) {
        FDrawFailed = true;
    }
    FBatch.clear();
    FBatchVertices = 0;
}

namespace {

struct TXYZDiffuse {
    float X, Y, Z;
    uint32_t Color;
};
static_assert(sizeof(TXYZDiffuse) == 16);

} // namespace

void TGGraphicsDevice::FillRect(TGPointD a, TGPointD b, uint32_t color) {
    TGStateGuard guard(*this);
    PGVertexBuffer buffer = CommonVertexBuffer(vfXYZDiffuse, 4, sizeof(TXYZDiffuse));
    auto* v = reinterpret_cast<TXYZDiffuse*>(buffer->Lock(4, true));
    const TGPointD corners[4] = {{a.X, b.Y}, {b.X, b.Y}, {a.X, a.Y}, {b.X, a.Y}};
    for (int i = 0; i < 4; ++i) {
        v[i] = {static_cast<float>(corners[i].X - 0.5), static_cast<float>(corners[i].Y - 0.5), 0.0f, color};
    }
    buffer->Unlock();
    State.VertexBuffer = buffer;
    State.BlendMode = bmDefault;
    DrawStrip(2);
}

PGVertexBuffer TGGraphicsDevice::CommonVertexBuffer(int format, int count, int stride) {
    for (PGVertexBuffer& buffer : FVertexBuffers) {
        if (buffer->Format() != format) {
            continue;
        }
        if (buffer->Stride() != stride) {
            throw EGError::Failed("TGGraphicsDevice.CommonVertexBuffer");
        }
        if (buffer->Capacity() < count) {
            buffer = std::make_shared<TGVertexBuffer>(format, count, stride);
        }
        return buffer;
    }
    FVertexBuffers.push_back(std::make_shared<TGVertexBuffer>(format, count, stride));
    return FVertexBuffers.back();
}

PGTexture TGGraphicsDevice::CreateTexture(int width, int height, int format, bool renderTarget) {
    int limit = FBackend.MaxTextureSize();
    if (width <= 0 || height <= 0 || width > limit || height > limit) {
        throw EGError::Failed("TGGraphicsDevice.CreateTexture");
    }
    if (format != pfA4R4G4B4 && format != pfA1R5G5B5 && format != pfA8R8G8B8) {
        throw EGError("TGTexture.CreateD3DTexture", "Invalid pixel format");
    }
    std::unique_ptr<IGBackendTexture> backend = FBackend.CreateTexture(width, height, format, renderTarget);
    if (!backend && format != pfA8R8G8B8) {
        format = pfA8R8G8B8;
        backend = FBackend.CreateTexture(width, height, format, renderTarget);
    }
    if (!backend) {
        FOutOfVideoMemory = true;
        throw EGError("Out of video memory");
    }
    return std::make_shared<TGTexture>(*this, width, height, format, renderTarget, std::move(backend));
}

void TGGraphicsDevice::DropTextureCopies() {
    for (TGTexture* texture : FLiveTextures) {
        texture->DropCopy();
    }
}

std::string TGGraphicsDevice::LiveTextureReport() const {
    struct TGroup {
        int Count = 0;
        int64_t Bytes = 0;
    };
    // Ordered by kind, format and size, so two runs' reports line up.
    std::map<std::tuple<bool, int, int, int>, TGroup> groups;
    int64_t total = 0;
    for (const TGTexture* texture : FLiveTextures) {
        const int64_t bytes =
            static_cast<int64_t>(texture->Width()) * texture->Height() * BytesPerPixel(texture->Format());
        TGroup& group =
            groups[{texture->IsRenderTarget(), texture->Format(), texture->Width(), texture->Height()}];
        ++group.Count;
        group.Bytes += bytes;
        total += bytes;
    }
    constexpr double Megabyte = 1024.0 * 1024.0;
    std::string report = qm::Format("textures alive: %zu, %.1f MB of texels\n", FLiveTextures.size(),
                                    static_cast<double>(total) / Megabyte);
    for (const auto& [key, group] : groups) {
        const auto& [renderTarget, format, width, height] = key;
        report += qm::Format("  %4d x %-4d %d bytes a texel%s: %3d, %6.1f MB\n", width, height,
                             BytesPerPixel(format), renderTarget ? ", render target" : "", group.Count,
                             static_cast<double>(group.Bytes) / Megabyte);
    }
    return report;
}

int TGGraphicsDevice::AdjustFormat(int format) const {
    switch (format) {
    case pfA1R5G5B5:
        return F16BitMode ? pfA1R5G5B5 : pfA8R8G8B8;
    case pfA4R4G4B4:
    case pfA8R8G8B8:
        return F16BitMode ? pfA4R4G4B4 : pfA8R8G8B8;
    default:
        throw EGError::Failed("TGGraphicsDevice.AdjustFormat");
    }
}

int64_t TGGraphicsDevice::GetVideoMem(TGMemoryKind kind) const {
    if (kind != mkLocal && kind != mkNonLocal && kind != mkTexture) {
        throw EGError::Failed("TGGraphicsDevice.GetVideoMem");
    }
    int64_t bytes = 0;
    if (FBackend.QueryVideoMemory(kind, bytes)) {
        return bytes;
    }
    return FFallbackVideoMemory;
}

void TGGraphicsDevice::EvictManagedTextures() {
    FBackend.EvictManagedTextures();
}

void TGGraphicsDevice::ProbeVideoMemory(int megabytes, const std::function<void(const std::string&)>& log) {
    constexpr int ProbeSide = 256;
    constexpr int TexturesPerMegabyte = 5;
    constexpr int64_t Megabyte = 1024 * 1024;
    auto figures = [this, &log] {
        log("---------------");
        log(Format("Local video memory: %lld MB", static_cast<long long>(GetVideoMem(mkLocal) / Megabyte)));
        log(Format("Non-local video memory: %lld MB",
                   static_cast<long long>(GetVideoMem(mkNonLocal) / Megabyte)));
        log(Format("Texture memory: %lld MB", static_cast<long long>(GetVideoMem(mkTexture) / Megabyte)));
    };
    log(Format("Trying %d MB", megabytes));
    figures();
    std::vector<PGTexture> textures;
    bool retried = false;
    while (static_cast<int>(textures.size()) < TexturesPerMegabyte * megabytes) {
        try {
            textures.push_back(CreateTexture(ProbeSide, ProbeSide, pfA8R8G8B8, false));
        } catch (const EGError&) {
            if (!FOutOfVideoMemory || retried) {
                throw;
            }
            retried = true;
            log(Format("Out of video memory after %zu textures", textures.size()));
            figures();
            FOutOfVideoMemory = false;
            EvictManagedTextures();
            log("Managed textures evicted");
            figures();
        }
    }
    log("The textures fit");
}

void TGGraphicsDevice::RegisterLostRestore(const void* owner, std::function<void()> lost,
                                           std::function<void()> restore) {
    FLostRestore.push_back({owner, std::move(lost), std::move(restore)});
}

void TGGraphicsDevice::UnregisterLostRestore(const void* owner) {
    std::erase_if(FLostRestore, [owner](const TGLostRestore& entry) { return entry.Owner == owner; });
}

} // namespace qm
