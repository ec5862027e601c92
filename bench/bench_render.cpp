// Drawing benchmarks on the offscreen surface at 640 x 1136:
//  - a scene shaped like the play screen, reporting draw calls per frame and
//    the frame time up to a pixel read-back against the 16.67 ms budget;
//  - a "bunnymark" of N moving sprites from one sheet, uncapped, against
//    SDL's own GLES2 renderer (testsprite2) at the same N, run alongside,
//    and against a raw GL floor: the same sprites with the least GL work.
// The rasteriser shares the machine's cores with whatever else runs, so wall
// times swing; CPU per frame (rasteriser threads included) is the steadier
// figure. For medians: --benchmark_repetitions=3
// --benchmark_enable_random_interleaving=true. testsprite2 queues frames
// without waiting for them, so its frames are counted up to its end, when it
// has drawn them all. The play screen's last frame is saved beside the
// program, or at --picture=PATH.
#include "AllocationCount.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/platform/OffscreenSurface.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// A bunny of the sprite benchmarks: where it is and how it moves.
struct Bunny {
    float x, y, vx, vy;

    // One frame's move, bouncing off the edges of [0, maxX] x [0, maxY].
    void step(float maxX, float maxY)
    {
        x += vx;
        y += vy;
        if (x < 0.0f || x > maxX) {
            vx = -vx;
            x += 2.0f * vx;
        }
        if (y < 0.0f || y > maxY) {
            vy = -vy;
            y += 2.0f * vy;
        }
    }
};

// The same `count` bunnies for every run and target: as the peer does, one
// to three pixels a frame on each axis, either way.
std::vector<Bunny> scatterBunnies(int count, float maxX, float maxY)
{
    std::vector<Bunny> bunnies;
    bunnies.reserve(static_cast<size_t>(count));
    std::mt19937 random(12345);
    auto unit = [&random] { return static_cast<float>(random() % 10000u) / 10000.0f; };
    for (int i = 0; i < count; ++i) {
        Bunny b{unit() * maxX, unit() * maxY, 0.0f, 0.0f};
        b.vx = (1.0f + 2.0f * unit()) * (random() % 2 ? 1.0f : -1.0f);
        b.vy = (1.0f + 2.0f * unit()) * (random() % 2 ? 1.0f : -1.0f);
        bunnies.push_back(b);
    }
    return bunnies;
}

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 1136;
constexpr double FrameBudgetMs = 1000.0 / 60.0;
constexpr double BunnyMinSeconds = 3.0;
const char* const PeerPath = "/usr/libexec/installed-tests/SDL2/testsprite2";

std::unique_ptr<OffscreenSurface> g_Surface;
std::unique_ptr<Renderer> g_Renderer;
// Where the play screen's last frame goes: --picture=PATH, else the build folder.
std::string g_PicturePath = KESTOMAR_BENCH_PICTURE;
// Every repetition's figures, so the summary can take medians
// (--benchmark_repetitions with --benchmark_enable_random_interleaving).
std::map<int, std::vector<double>> g_OwnFps;
std::map<int, std::vector<double>> g_PeerFps;
std::map<int, std::vector<double>> g_FloorFps;
std::map<int, std::vector<double>> g_OwnCpuMs;
std::map<int, std::vector<double>> g_PeerCpuMs;

// Makes the surface and the page on first use; false (and the run skipped) when it cannot.
bool ready(benchmark::State& state);

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// --- The shared texture page, drawn at start-up -------------------------------

struct Region {
    const char* name;
    int x, y, w, h;
};

constexpr int PageWidth = 2048;
constexpr int PageHeight = 1200;
constexpr int GlyphWidth = 24;
constexpr int GlyphHeight = 32;
constexpr int GlyphLeft = 1280;
constexpr int GlyphTop = 460;
const std::string GlyphChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:.";

const Region Regions[] = {
    {"sky.png", 0, 0, 640, 1136},   {"road.png", 640, 0, 640, 960},     {"stripe.png", 1280, 0, 24, 48},
    {"body.png", 1330, 0, 96, 128}, {"shadow.png", 1430, 0, 80, 24},    {"bunny.png", 1520, 0, 32, 32},
    {"icon.png", 1560, 0, 48, 48},  {"button.png", 1280, 140, 200, 80}, {"panel.png", 1500, 140, 400, 300},
};

struct Rgba {
    uint8_t r, g, b, a;
};

void fill(std::vector<Rgba>& page, const Region& region, Rgba (*paint)(float u, float v))
{
    for (int y = 0; y < region.h; ++y) {
        for (int x = 0; x < region.w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(region.w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(region.h);
            page[static_cast<size_t>((region.y + y) * PageWidth + region.x + x)] = paint(u, v);
        }
    }
}

Rgba ellipse(float u, float v, Rgba inside)
{
    const float du = u - 0.5f;
    const float dv = v - 0.5f;
    return du * du + dv * dv < 0.25f ? inside : Rgba{0, 0, 0, 0};
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

void writePage(const std::filesystem::path& folder)
{
    std::vector<Rgba> page(static_cast<size_t>(PageWidth * PageHeight), Rgba{0, 0, 0, 0});
    fill(page, Regions[0], [](float, float v) {
        return Rgba{static_cast<uint8_t>(60 + 80 * v), static_cast<uint8_t>(120 + 80 * v), 230, 255};
    });
    // The road narrows towards the horizon, transparent beside it.
    fill(page, Regions[1], [](float u, float v) {
        const float half = 0.15f + 0.35f * v;
        return std::fabs(u - 0.5f) < half ? Rgba{90, 90, 100, 255} : Rgba{0, 0, 0, 0};
    });
    fill(page, Regions[2], [](float, float) { return Rgba{240, 240, 240, 255}; });
    fill(page, Regions[3], [](float u, float v) { return ellipse(u, v, Rgba{200, 60, 60, 255}); });
    fill(page, Regions[4], [](float u, float v) { return ellipse(u, v, Rgba{0, 0, 0, 128}); });
    fill(page, Regions[5], [](float u, float v) { return ellipse(u, v, Rgba{250, 250, 250, 255}); });
    fill(page, Regions[6], [](float u, float v) { return ellipse(u, v, Rgba{250, 200, 40, 255}); });
    fill(page, Regions[7], [](float u, float v) {
        return (u > 0.05f && u < 0.95f && v > 0.1f && v < 0.9f) ? Rgba{60, 160, 80, 255} : Rgba{0, 0, 0, 0};
    });
    fill(page, Regions[8], [](float, float) { return Rgba{30, 30, 40, 230}; });
    for (size_t i = 0; i < GlyphChars.size(); ++i) {
        const Region glyph{"", GlyphLeft + static_cast<int>(i % 20) * GlyphWidth,
                           GlyphTop + static_cast<int>(i / 20) * GlyphHeight, GlyphWidth, GlyphHeight};
        fill(page, glyph, [](float u, float v) {
            return (u > 0.15f && u < 0.85f && v > 0.1f && v < 0.9f && (u < 0.35f || u > 0.65f || v < 0.3f))
                       ? Rgba{255, 255, 255, 255}
                       : Rgba{0, 0, 0, 0};
        });
    }
    stbi_write_png((folder / "page.png").string().c_str(), PageWidth, PageHeight, 4, page.data(), PageWidth * 4);

    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                        "<key>frames</key>\n<dict>\n";
    auto addFrame = [&plist](const std::string& name, int x, int y, int w, int h) {
        char entry[512];
        std::snprintf(entry, sizeof(entry),
                      "<key>%s</key>\n<dict>\n<key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
                      "<key>offset</key><string>{0,0}</string>\n<key>rotated</key><false/>\n"
                      "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>\n"
                      "<key>sourceSize</key><string>{%d,%d}</string>\n</dict>\n",
                      name.c_str(), x, y, w, h, w, h, w, h);
        plist += entry;
    };
    for (const Region& r : Regions) {
        addFrame(r.name, r.x, r.y, r.w, r.h);
    }
    for (size_t i = 0; i < GlyphChars.size(); ++i) {
        addFrame(std::string("glyph_") + GlyphChars[i] + ".png", GlyphLeft + static_cast<int>(i % 20) * GlyphWidth,
                 GlyphTop + static_cast<int>(i / 20) * GlyphHeight, GlyphWidth, GlyphHeight);
    }
    plist += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
             "<key>textureFileName</key><string>page.png</string>\n"
             "<key>size</key><string>{2048,1200}</string>\n</dict>\n</dict>\n</plist>\n";
    writeText(folder / "page.plist", plist);

    // A bitmap font whose glyphs sit on the same page, as the generated fonts share sheets.
    std::string fnt = "info face=\"Bench\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
                      "aa=1 padding=0,0,0,0 spacing=1,1\n"
                      "common lineHeight=36 base=30 scaleW=2048 scaleH=1200 pages=1 packed=0\n"
                      "page id=0 file=\"page.png\"\n";
    fnt += "chars count=" + std::to_string(GlyphChars.size() + 1) + "\n";
    fnt += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=12 page=0 chnl=15\n";
    for (size_t i = 0; i < GlyphChars.size(); ++i) {
        char entry[160];
        std::snprintf(entry, sizeof(entry),
                      "char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=2 xadvance=%d page=0 chnl=15\n",
                      GlyphChars[i], GlyphLeft + static_cast<int>(i % 20) * GlyphWidth,
                      GlyphTop + static_cast<int>(i / 20) * GlyphHeight, GlyphWidth, GlyphHeight, GlyphWidth - 2);
        fnt += entry;
    }
    writeText(folder / "font.fnt", fnt);
}

Label* text(const std::string& content, float scale)
{
    Label* label = Label::createWithBMFont("font.fnt", content);
    label->setScale(scale);
    return label;
}

Sprite* frameSprite(const char* name)
{
    return Sprite::createWithSpriteFrameName(name);
}

// --- The play-screen-shaped scene ---------------------------------------------

struct PlayScene {
    RefPtr<Node> root;
    std::vector<Node*> characters;
    std::vector<Sprite*> stripes;
    Label* timer = nullptr;
    float time = 0.0f;

    void build()
    {
        root = Node::create();
        Sprite* sky = frameSprite("sky.png");
        sky->setPosition(ScreenWidth / 2.0f, ScreenHeight - sky->getContentSize().height / 2);
        root->addChild(sky, 1000);
        Sprite* road = frameSprite("road.png");
        road->setAnchorPoint({0.5f, 0.0f});
        road->setPosition(ScreenWidth / 2.0f, 0.0f);
        root->addChild(road, 2000);
        ClippingNode* roadClipper = ClippingNode::create(road);
        root->addChild(roadClipper, 2001);
        for (int i = 0; i < 10; ++i) {
            Sprite* stripe = frameSprite("stripe.png");
            stripe->setPosition(ScreenWidth / 2.0f, static_cast<float>(i) * 96.0f);
            roadClipper->addChild(stripe);
            stripes.push_back(stripe);
        }
        for (int i = 0; i < 30; ++i) {
            Node* character = Node::create();
            character->setCascadeOpacityEnabled(true);
            Sprite* shadow = frameSprite("shadow.png");
            character->addChild(shadow, -1);
            Sprite* body = frameSprite("body.png");
            body->setAnchorPoint({0.5f, 0.0f});
            character->addChild(body);
            Label* hp = text(std::to_string(10 + i), 0.8f);
            hp->setAnchorPoint({0.5f, 0.0f});
            hp->setPosition(0.0f, 130.0f);
            character->addChild(hp, 300);
            root->addChild(character, 3001 + i);
            characters.push_back(character);
        }
        const char* hudTexts[] = {"STAGE 12", "00:00.000", "COIN 1234", "COMBO 17", "BEST 01:23", "SPEED 1X"};
        for (int i = 0; i < 6; ++i) {
            Label* hud = text(hudTexts[i], 1.0f);
            hud->setAnchorPoint({0, 0});
            hud->setPosition(static_cast<float>(24 + (i % 2) * 330),
                             static_cast<float>(ScreenHeight - 150 - (i / 2) * 44));
            root->addChild(hud, 5500);
        }
        for (int i = 0; i < 5; ++i) {
            ui::Button* button = ui::Button::create("button.png", "", "", ui::TextureResType::Plist);
            button->setPosition(static_cast<float>(70 + i * 125), 60.0f);
            button->setScale(0.6f);
            button->setTitleFontName("font.fnt");
            button->setTitleText("GO");
            root->addChild(button, 5500);
        }
        // The count group is drawn in the HUD and also keeps the overlay off itself.
        Node* countGroup = Node::create();
        Sprite* icon = frameSprite("icon.png");
        icon->setAnchorPoint({0, 0});
        icon->setPosition(24.0f, ScreenHeight - 87.0f);
        countGroup->addChild(icon);
        timer = text("00:00.000", 1.0f);
        timer->setAnchorPoint({0, 0});
        timer->setPosition(104.0f, ScreenHeight - 87.0f);
        countGroup->addChild(timer);
        root->addChild(countGroup, 5500);
        ClippingNode* hudClipper = ClippingNode::create(countGroup);
        hudClipper->setInverted(true);
        hudClipper->setAlphaThreshold(0.5f);
        hudClipper->addChild(LayerColor::create(Color4B{0, 0, 0, 150}, ScreenWidth, ScreenHeight));
        Sprite* panel = frameSprite("panel.png");
        panel->setPosition(ScreenWidth / 2.0f, ScreenHeight / 2.0f);
        hudClipper->addChild(panel);
        root->addChild(hudClipper, 6000);
        step(0.0f);
    }

    // What the play loop changes every frame: walkers come down their tracks
    // and grow, stripes scroll, the clock runs.
    void step(float dt)
    {
        time += dt;
        for (size_t i = 0; i < characters.size(); ++i) {
            const float phase = std::fmod(time * 0.2f + static_cast<float>(i) / 30.0f, 1.0f);
            const float track = static_cast<float>(i % 3) - 1.0f;
            const float depth = 1.0f - phase;
            Node* c = characters[i];
            c->setPosition(ScreenWidth / 2.0f + track * (60.0f + 160.0f * phase), 300.0f + 650.0f * depth);
            c->setScale(0.4f + 0.8f * phase);
        }
        for (size_t i = 0; i < stripes.size(); ++i) {
            const float y = std::fmod(static_cast<float>(i) * 96.0f + 960.0f - time * 300.0f, 960.0f);
            stripes[i]->setPositionY(y);
        }
        char clock[16];
        const int ms = static_cast<int>(time * 1000.0f);
        std::snprintf(clock, sizeof(clock), "%02d:%02d.%03d", (ms / 60000) % 100, (ms / 1000) % 60, ms % 1000);
        timer->setString(clock);
    }
};

// CPU seconds of the whole process, rasteriser threads included: a measure of
// work per frame that other load on the machine does not inflate much.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void drawFrame(Node* root)
{
    g_Renderer->beginFrame({0.0f, 0.0f, 0.0f, 1.0f});
    root->visit(*g_Renderer, AffineTransform::identity());
    g_Renderer->endFrame();
    // Reading a pixel waits until the rasteriser has finished the frame.
    benchmark::DoNotOptimize(g_Renderer->readPixel(ScreenWidth / 2, ScreenHeight / 2));
}

void BM_PlayScreen(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    PlayScene scene;
    scene.build();
    drawFrame(scene.root.get());
    uint64_t frames = 0;
    double seconds = 0.0;
    const uint64_t allocationsBefore = alloccount::total();
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.step(1.0f / 60.0f);
        drawFrame(scene.root.get());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++frames;
    }
    const double allocations = static_cast<double>(alloccount::total() - allocationsBefore);
    const double frameMs = seconds * 1000.0 / static_cast<double>(frames);
    state.counters["draw_calls"] = g_Renderer->getDrawCalls();
    state.counters["quads"] = g_Renderer->getQuadsDrawn();
    state.counters["stencil_clips"] = g_Renderer->getStencilClips();
    state.counters["scissor_clips"] = g_Renderer->getScissorClips();
    state.counters["frame_ms"] = frameMs;
    state.counters["cpu_ms_per_frame"] = (processCpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(frames);
    state.counters["budget_fraction"] = frameMs / FrameBudgetMs;
    state.counters["allocs_per_frame"] = allocations / static_cast<double>(frames);
    // The last frame, to look at what was measured.
    if (!g_Renderer->savePNG(g_PicturePath)) {
        state.SkipWithError("cannot save the frame");
    }
    AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_PlayScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// --- Bunnymark ------------------------------------------------------------------

void BM_Bunnymark(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    RefPtr<Node> root(Node::create());
    const float maxX = ScreenWidth - 32.0f;
    const float maxY = ScreenHeight - 32.0f;
    std::vector<Bunny> bunnies = scatterBunnies(count, maxX, maxY);
    std::vector<Sprite*> sprites;
    sprites.reserve(bunnies.size());
    for (size_t i = 0; i < bunnies.size(); ++i) {
        Sprite* sprite = frameSprite("bunny.png");
        sprite->setAnchorPoint({0, 0});
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    // Presented like the peer's frames: handed on without waiting for each
    // one; the last is read back before the clock stops, so every frame counts.
    Texture* sheet = sprites.front()->getTexture();
    sheet->setAliasTexParameters();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        for (size_t i = 0; i < bunnies.size(); ++i) {
            Bunny& b = bunnies[i];
            b.step(maxX, maxY);
            sprites[i]->setPosition(b.x, b.y);
        }
        g_Renderer->beginFrame({0.0f, 0.0f, 0.0f, 1.0f});
        root->visit(*g_Renderer, AffineTransform::identity());
        g_Renderer->endFrame();
        g_Surface->swapBuffers();
    }
    benchmark::DoNotOptimize(g_Renderer->readPixel(ScreenWidth / 2, ScreenHeight / 2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sheet->setAntiAliasTexParameters();
    const auto frames = static_cast<double>(state.iterations());
    const double cpuMs = (processCpuSeconds() - cpuStart) * 1000.0 / frames;
    state.counters["fps"] = frames / seconds;
    state.counters["cpu_ms_per_frame"] = cpuMs;
    // Only the run that reached the minimum time is reported; the shorter
    // ones before it only size the iteration count.
    if (seconds >= BunnyMinSeconds) {
        g_OwnFps[count].push_back(frames / seconds);
        g_OwnCpuMs[count].push_back(cpuMs);
    }
    state.counters["draw_calls"] = g_Renderer->getDrawCalls();
    root.reset();
    AutoreleasePool::getInstance().drain();
}

// --- The floor: the least any engine must do for the same sprites ----------------

// One buffer refilled every frame, one draw per 170 quads (the longest run
// llvmpipe keeps as rectangles), the simplest shader, the same texture,
// sprite size, motion, blending, surface and frames in flight as the bunnymark.
void BM_RawFloor(benchmark::State& state)
{
    if (!ready(state)) {
        return;
    }
    const int count = static_cast<int>(state.range(0));
    RefPtr<Sprite> bunny(frameSprite("bunny.png"));
    Texture* sheet = bunny->getTexture();
    const Rect frame = bunny->getTextureRect();
    const float texW = static_cast<float>(sheet->getPixelsWide());
    const float texH = static_cast<float>(sheet->getPixelsHigh());
    const float u0 = frame.getMinX() / texW;
    const float u1 = frame.getMaxX() / texW;
    const float v0 = frame.getMinY() / texH;
    const float v1 = frame.getMaxY() / texH;
    const float size = frame.size.width;

    const char* vertexSource = "attribute vec2 p; attribute vec2 t; varying vec2 vt;"
                               "void main() { gl_Position = vec4(p * vec2(2.0 / 640.0, 2.0 / 1136.0) - 1.0, 0.0, 1.0);"
                               " vt = t; }";
    const char* fragmentSource = "precision highp float; precision highp sampler2D; uniform sampler2D s;"
                                 "varying vec2 vt;"
                                 "void main() { gl_FragColor = texture2D(s, vt); }";
    auto compile = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "t");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        state.SkipWithError("the floor's shader did not link");
        return;
    }
    std::vector<uint32_t> indices;
    for (int i = 0; i < count; ++i) {
        const auto b = static_cast<uint32_t>(i * 4);
        indices.insert(indices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);

    struct Corner {
        float x, y, u, v;
    };
    std::vector<Corner> vertices(static_cast<size_t>(count) * 4);
    const float maxX = ScreenWidth - 32.0f;
    const float maxY = ScreenHeight - 32.0f;
    std::vector<Bunny> bunnies = scatterBunnies(count, maxX, maxY);
    sheet->setAliasTexParameters();
    glViewport(0, 0, ScreenWidth, ScreenHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sheet->getName());
    glUniform1i(glGetUniformLocation(program, "s"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Corner)), nullptr, GL_STREAM_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Corner), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Corner), reinterpret_cast<const void*>(8));
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        for (size_t i = 0; i < bunnies.size(); ++i) {
            Bunny& b = bunnies[i];
            b.step(maxX, maxY);
            Corner* q = &vertices[i * 4];
            q[0] = {b.x, b.y, u0, v1};
            q[1] = {b.x + size, b.y, u1, v1};
            q[2] = {b.x, b.y + size, u0, v0};
            q[3] = {b.x + size, b.y + size, u1, v0};
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Corner)), vertices.data(),
                     GL_STREAM_DRAW);
        for (int first = 0; first < count; first += 170) {
            const int n = std::min(170, count - first);
            glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 6 * sizeof(uint32_t)));
        }
        g_Surface->swapBuffers();
    }
    Color4B probe{};
    glReadPixels(ScreenWidth / 2, ScreenHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &probe);
    benchmark::DoNotOptimize(probe);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sheet->setAntiAliasTexParameters();
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fps"] = frames / seconds;
    state.counters["cpu_ms_per_frame"] = (processCpuSeconds() - cpuStart) * 1000.0 / frames;
    if (seconds >= BunnyMinSeconds) {
        g_FloorFps[count].push_back(frames / seconds);
    }
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glUseProgram(0);
    bunny.reset();
    AutoreleasePool::getInstance().drain();
}

// --- The peer: SDL's renderer on the same GLES2 path ------------------------------

struct PeerResult {
    double fps = 0.0;
    // CPU of the whole peer process per frame it presented, start-up included.
    double cpuMsPerFrame = 0.0;
};

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs testsprite2 with `count` sprites as a user would (no iteration
// limit) for `seconds`, then asks it to quit; its figure is every frame it
// presented, counted from inside it by the preloaded counter, over the time
// from its first present until it has ended. Its presents do not wait for the
// drawing (at 50,000 sprites on two cores it ends some twenty seconds after
// its last one, drawing what it queued), so the time up to the last present
// alone would count frames not yet drawn. Zero fps when it cannot be run.
PeerResult runPeer(int count, double seconds)
{
    const double cpuBefore = childCpuSeconds();
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("kestomar-peer-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(log);
    if (access(PeerPath, X_OK) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // It looks for its icon.bmp in the working folder.
        if (chdir(std::filesystem::path(PeerPath).parent_path().c_str()) != 0) {
            _exit(127);
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LD_PRELOAD", KESTOMAR_PRESENT_COUNTER, 1);
        setenv("KESTOMAR_PRESENT_LOG", log.c_str(), 1);
        const std::string n = std::to_string(count);
        execl(PeerPath, PeerPath, "--renderer", "opengles2", "--geometry", "640x1136", n.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) {
        return {};
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // SDL turns SIGTERM into a quit event: the peer ends its loop and exits normally.
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    timespec ended{};
    clock_gettime(CLOCK_MONOTONIC, &ended);
    unsigned long frames = 0;
    double firstPresent = 0.0;
    FILE* file = std::fopen(log.c_str(), "r");
    const bool read = file && std::fscanf(file, "%lu %lf", &frames, &firstPresent) == 2;
    if (file) {
        std::fclose(file);
    }
    std::filesystem::remove(log);
    const double drawing = static_cast<double>(ended.tv_sec) + static_cast<double>(ended.tv_nsec) * 1e-9 - firstPresent;
    if (!read || frames == 0 || drawing <= 0.0) {
        return {};
    }
    PeerResult result;
    result.fps = static_cast<double>(frames) / drawing;
    result.cpuMsPerFrame = (childCpuSeconds() - cpuBefore) * 1000.0 / static_cast<double>(frames + 1);
    return result;
}

void BM_PeerTestsprite2(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    if (!ready(state)) {
        return;
    }
    PeerResult peer;
    for (auto _ : state) {
        peer = runPeer(count, 2.0 * BunnyMinSeconds);
    }
    if (peer.fps <= 0.0) {
        state.SkipWithError("testsprite2 did not run (package libsdl2-tests)");
        return;
    }
    g_PeerFps[count].push_back(peer.fps);
    g_PeerCpuMs[count].push_back(peer.cpuMsPerFrame);
    state.counters["fps"] = peer.fps;
    state.counters["cpu_ms_per_frame"] = peer.cpuMsPerFrame;
}

// Ours and the peer's in turn at each N, so both see the same machine load.
void registerSpriteThroughput()
{
    for (int count : {1000, 10000, 50000}) {
        benchmark::RegisterBenchmark("BM_Bunnymark", BM_Bunnymark)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(BunnyMinSeconds);
        benchmark::RegisterBenchmark("BM_RawFloor", BM_RawFloor)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(BunnyMinSeconds);
        benchmark::RegisterBenchmark("BM_PeerTestsprite2", BM_PeerTestsprite2)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
}

// Spread of repeated runs: (max - min) / median.
double spread(const std::vector<double>& values)
{
    if (values.size() < 2) {
        return 0.0;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return (*high - *low) / median(values);
}

void printSummary()
{
    std::printf("\nSprite throughput (medians of the repetitions, spread = (max - min) / median) in frames per second\n"
                "(ours and the floor: every frame finished, at most %zu in flight; testsprite2: all frames it\n"
                "presented, up to its end, when they are all drawn) and CPU milliseconds per frame of the whole\n"
                "process, rasteriser threads included\n",
                OffscreenSurface::MaxFramesInFlight);
    std::printf("%8s %14s %14s %14s %9s %9s %10s %12s\n", "sprites", "fps (spread)", "floor fps", "peer fps", "/floor",
                "/peer", "cpu ms", "peer cpu ms");
    for (const auto& [count, fpsRuns] : g_OwnFps) {
        const double own = median(fpsRuns);
        const double ownCpu = median(g_OwnCpuMs[count]);
        const double floor = median(g_FloorFps[count]);
        const double peer = median(g_PeerFps[count]);
        const double peerCpu = median(g_PeerCpuMs[count]);
        std::printf("%8d %8.1f (%3.0f%%) %8.1f (%3.0f%%) %8.1f (%3.0f%%) %8.2fx %8.2fx %10.1f %12.1f\n", count, own,
                    spread(fpsRuns) * 100.0, floor, spread(g_FloorFps[count]) * 100.0, peer,
                    spread(g_PeerFps[count]) * 100.0, floor > 0.0 ? own / floor : 0.0, peer > 0.0 ? own / peer : 0.0,
                    ownCpu, peerCpu);
    }
}

void tearDown()
{
    printSummary();
    Director::destroyInstance();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    AutoreleasePool::getInstance().drain();
    g_Renderer.reset();
    g_Surface.reset();
}

// The surface, the renderer and the page, made once by the first benchmark
// that runs; the summary is printed and GL freed at exit.
bool setUp()
{
    g_Surface = OffscreenSurface::create(ScreenWidth, ScreenHeight);
    if (!g_Surface) {
        return false;
    }
    g_Renderer = std::make_unique<Renderer>();
    if (!g_Renderer->init()) {
        return false;
    }
    g_Renderer->setSurfaceSize(ScreenWidth, ScreenHeight);
    const std::filesystem::path assets = std::filesystem::temp_directory_path() / "kestomar-bench-render";
    std::filesystem::create_directories(assets);
    writePage(assets);
    FileUtils::getInstance().setAssetRoot(assets.string());
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile("page.plist")) {
        return false;
    }
    std::atexit(tearDown);
    return true;
}

bool ready(benchmark::State& state)
{
    static const bool made = setUp();
    if (!made) {
        state.SkipWithError("no offscreen EGL surface or no page");
    }
    return made;
}

const bool g_ThroughputRegistered = (registerSpriteThroughput(), true);

} // namespace

int main(int argc, char** argv)
{
    // Our one option, taken out before the library reads the rest.
    constexpr std::string_view PictureOption = "--picture=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, PictureOption.size()) == PictureOption) {
            g_PicturePath = std::string(arg.substr(PictureOption.size()));
            continue;
        }
        if (arg == "--help") {
            std::printf("bench_render [--picture=PATH] [benchmark options]\n"
                        "  --picture=PATH  where the play screen's last frame is saved (default: %s)\n\n",
                        KESTOMAR_BENCH_PICTURE);
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
