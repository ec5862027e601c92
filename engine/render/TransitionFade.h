#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine {

class LayerColor;

// Replaces the running scene through a colour: over the first half the
// colour covers the outgoing scene, at half-way the scenes swap, over the
// second half the colour uncovers the incoming one. Input is off meanwhile.
class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::Black);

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
    void swapScenes();
    void finish();

    RefPtr<Scene> m_InScene;
    RefPtr<Scene> m_OutScene;
    RefPtr<LayerColor> m_Cover;
    float m_Duration = 0.0f;
    double m_Elapsed = 0.0;
    bool m_Swapped = false;
    bool m_Finished = false;
};

} // namespace engine
