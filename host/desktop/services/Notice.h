#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/LayerColor.h"

#include <string>
#include <vector>

namespace engine {
class Label;
}

namespace host {

// A full-screen notice of a stand-in service, drawn by the engine over
// whatever scene runs: a dark layer at a very high z that takes every touch,
// moved onto the new running scene whenever the scene changes, as a phone
// shows another activity over the game. Main thread only.
class Notice {
public:
    static constexpr int ZOrder = 1 << 30;

    Notice();
    virtual ~Notice();
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;

    void open();
    void close();
    bool isOpen() const { return m_Open; }
    engine::LayerColor* getRoot() const { return m_Root.get(); }

    // The most recently opened notice that is still open, or null.
    static Notice* top();

    // A tap anywhere on it, and the Back key; true when Back was taken.
    virtual void tapped() {}
    virtual bool backPressed() { return false; }

protected:
    // Every frame while open, after the notice is on the running scene.
    virtual void tick(float dt) {}
    // A label in the menu font of the player's language, added to the root.
    engine::Label* addLabel(const std::string& text, float x, float y, float scale);

private:
    void follow();

    engine::RefPtr<engine::LayerColor> m_Root;
    bool m_Open = false;
    static std::vector<Notice*> s_Open;
};

} // namespace host
