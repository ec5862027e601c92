#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

#include <functional>

namespace engine {

class LayerColor;

// Replaces the running scene through a colour: over the first half the
// colour covers the outgoing scene, at half-way the scenes swap, over the
// second half the colour uncovers the incoming one. Input is off meanwhile.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::Black);
    // Builds the incoming scene just after half-way, once the outgoing one is gone,
    // so the two screens' pictures are never held at once. A factory that
    // gives nothing leaves an empty scene and one log line.
    static TransitionFade* create(float duration, std::function<Scene*()> makeScene,
                                  const Color3B& color = Color3B::Black);

    // Null until half-way when built by a factory.
    Scene* getInScene() const { return m_InScene.get(); }
    float getDuration() const { return m_Duration; }
    bool isFinished() const { return m_Finished; }

    bool isTransition() const override { return true; }
    bool isTransitionFinished() const override { return m_Finished; }
    void setOutScene(Scene* scene) override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void update(float dt) override;

protected:
    TransitionFade() = default;

private:
    // The transition with its cover, and no scene yet.
    static TransitionFade* createCovering(float duration, const Color3B& color);
    void swapScenes();
    void enterBuiltScene();
    void finish();

    RefPtr<Scene> m_InScene;
    std::function<Scene*()> m_MakeInScene;
    RefPtr<Scene> m_OutScene;
    RefPtr<LayerColor> m_Cover;
    float m_Duration = 0.0f;
    double m_Elapsed = 0.0;
    bool m_Swapped = false;
    bool m_Finished = false;
};

} // namespace engine
