#pragma once

#include "Support/GameTest.h"

#include "engine/base/Types.h"
#include "engine/events/EventListener.h"
#include "engine/scene/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class OffscreenSurface;
class Renderer;
} // namespace engine

// The whole game on the generated asset tree of this build: a headless
// director stepped in fixed frames, input injected in design units, the store
// in memory, every singleton fresh. Rendering is off unless a test asks for
// it (screenshots, pixel checks).
class GameHarness : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a 640 x 1136 offscreen surface and draws every frame into it.
    void enableRendering();
    // Draws the running scene now and saves it as <build>/screens/<name>.png.
    bool saveScreen(const std::string& name);
    // From here on the game speaks `language` ("en", "ja", "zh"), every
    // catalogue read afresh; call it before building a scene.
    void useLanguage(const std::string& language);
    const std::string& language() const { return m_Language; }
    // A screenshot's name: `name`, with the language after it unless English.
    std::string shotName(const std::string& name) const { return m_Language == "en" ? name : name + "_" + m_Language; }
    engine::Renderer* renderer() const { return m_Renderer.get(); }
    // A pixel of the frame drawn last, at a point in design units.
    engine::Color4B screenPixel(const engine::Vec2& at) const;
    // The share (0 to 1) of the pixels of a node's box on the frame drawn
    // last that pass `test`; 0 for a box off the screen.
    float shareOfPixels(const engine::Node* node, const std::function<bool(const engine::Color4B&)>& test) const;
    // The frame drawn last at a grid of points (20 x 36), row by row: what a
    // screen test compares, so that a blank or unchanged screen fails it.
    std::vector<engine::Color4B> screenSamples() const;
    // Colours (4 bits a channel) among the samples: 1 for a blank screen.
    static size_t distinctColours(const std::vector<engine::Color4B>& samples);
    // The share of a node's box whose pixels differ from the colour at its
    // centre: 0 for a box of one colour, as an undrawn node leaves it.
    float nodeDetail(const engine::Node* node) const;

    void advance(float seconds) { driver().advance(seconds); }
    void step(int frames = 1) { driver().step(frames); }
    void tap(const engine::Vec2& at) { driver().tap(at); }
    // Taps the centre of a node, wherever it is on the screen.
    void tapNode(const engine::Node* node);
    void swipe(const engine::Vec2& from, const engine::Vec2& to) { driver().swipe(from, to); }
    void back() { driver().keyRelease(engine::KeyCode::Back); }

    engine::Node* runningScene() const;
    // The first node below the running scene (depth first) that passes `match`.
    engine::Node* findNode(const std::function<bool(engine::Node*)>& match) const;
    template <typename T> T* findNodeOfType(bool visibleOnly = true) const
    {
        return static_cast<T*>(findNode([visibleOnly](engine::Node* n) {
            return dynamic_cast<T*>(n) != nullptr && (!visibleOnly || n->isVisibleInTree());
        }));
    }
    // Centre of a node's box in world (design) units.
    static engine::Vec2 worldCentre(const engine::Node* node);

private:
    std::string m_Language = "en";
    std::unique_ptr<engine::OffscreenSurface> m_Surface;
    std::unique_ptr<engine::Renderer> m_Renderer;
};
