/*
 * Follows sprite sheets through the frame cache: reading them, drawing their frames, rejecting
 * malformed ones, and removing them directly or through counted leases. The fixture writes an
 * atlas that holds one picture twice, upright and turned, and the tests write sheets that point
 * into it. The function that paints the picture also supplies the expected pixels, so the drawn
 * result is compared with its source. The cache is shared by the process and destroyed after each
 * test by the base fixture, so frame and user counts start from zero.
 */
#include "RenderTestSupport.h"
#include "SheetTestSupport.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <memory>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace {

constexpr int W = 20;
constexpr int H = 12;

// The quadrant picture (y down, as in the file): bottom-left red,
// bottom-right green, top-left blue, top-right yellow.
Color4B picture(int x, int yDown)
{
    const bool right = x >= W / 2;
    const bool top = yDown < H / 2;
    return top ? (right ? Yellow : Blue) : (right ? Green : Red);
}

// A 64 x 32 atlas: the picture as it is at (0, 0), and turned 90 degrees
// clockwise at (30, 0), where it takes 12 x 20 pixels.
Color4B atlas(int x, int y)
{
    if (x < W && y < H) {
        return picture(x, y);
    }
    // The turned copy has its sides swapped, so it is H columns wide and W rows high.
    if (x >= 30 && x < 30 + H && y < W) {
        const int turnedX = x - 30;
        // Maps an atlas pixel back to the upright picture. Atlas (30, 0) reads picture (0, 11),
        // the red bottom-left corner, and (41, 0) reads picture (0, 0), the blue top-left one: the
        // left side of the picture has become the top edge.
        return picture(y, H - 1 - turnedX);
    }
    // The gaps are transparent, so a frame that reaches past its rectangle shows the black
    // background and fails its pixel check.
    return Clear;
}

class SheetTest : public RenderTest {
protected:
    void SetUp() override
    {
        // The base part must run first, because it creates the asset root that the atlas is
        // written to.
        RenderTest::SetUp();
        writePng("sheets/atlas.png", 64, 32, atlas);
    }

    void writeSheet(const std::string& path, const std::vector<SheetFrame>& frames, int format = 2)
    {
        // The texture name is resolved from the sheet's own folder, so sheets written through here
        // belong in sheets/, next to the atlas.
        writeFile(path, makePlist("atlas.png", frames, format));
    }

    // Looks the instance up on each call and keeps no pointer, because one test destroys the cache
    // and then goes on using it.
    SpriteFrameCache& cache() { return *SpriteFrameCache::getInstance(); }
};

const SheetFrame Plain{"plain.png", Rect(0, 0, W, H), Vec2(0, 0), false, Size(W, H)};
// The rectangle gives the upright size, although the atlas holds these pixels as 12 x 20.
const SheetFrame Turned{"turned.png", Rect(30, 0, W, H), Vec2(0, 0), true, Size(W, H)};
// Trimmed: its source was 30 x 20, the picture sits 2 right of and 3 below the centre.
const SheetFrame Trimmed{"trimmed.png", Rect(0, 0, W, H), Vec2(2, -3), false, Size(30, 20)};

} // namespace

TEST_F(SheetTest, ReadsFrameGeometry)
{
    writeSheet("sheets/a.plist", {Plain, Turned, Trimmed});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/a.plist"));
    EXPECT_TRUE(cache().isSpriteFramesWithFileLoaded("sheets/a.plist"));
    EXPECT_EQ(cache().getSpriteFrameCount(), 3u);
    SpriteFrame* turned = cache().getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    EXPECT_EQ(turned->getRect(), Rect(30, 0, W, H));
    EXPECT_EQ(turned->getTexture()->getPath(), "sheets/atlas.png");
    SpriteFrame* trimmed = cache().getSpriteFrameByName("trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_FALSE(trimmed->isRotated());
    EXPECT_EQ(trimmed->getOffset(), Vec2(2, -3));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(30, 20));
    EXPECT_EQ(trimmed->getTexture(), turned->getTexture()) << "one texture per sheet";
}

// A frame stored turned in the atlas looks exactly like the plain one, and a
// trimmed frame keeps its source size and sits where its offset says.
TEST_F(SheetTest, TurnedAndTrimmedFramesDrawUpright)
{
    writeSheet("sheets/a.plist", {Plain, Turned, Trimmed});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/a.plist"));
    Node* root = Node::create();
    Sprite* plain = Sprite::createWithSpriteFrameName("plain.png");
    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    Sprite* trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_TRUE(plain && turned && trimmed);
    // The three sprites share the sheet's single texture, so one call gives nearest sampling to
    // them all.
    plain->getTexture()->setAliasTexParameters();
    EXPECT_EQ(turned->getContentSize(), Size(W, H));
    EXPECT_EQ(trimmed->getContentSize(), Size(30, 20));
    for (auto [sprite, x, y] : {std::tuple{plain, 10, 60}, {turned, 50, 60}, {trimmed, 10, 10}}) {
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(static_cast<float>(x), static_cast<float>(y));
        root->addChild(sprite);
    }
    render(root);
    int wrong = 0;
    for (int dy = 0; dy < H; ++dy) {
        for (int dx = 0; dx < W; ++dx) {
            // The surface counts y upwards and the picture downwards, so dy = 0, the bottom row,
            // is compared with picture row 11.
            const Color4B expected = picture(dx, H - 1 - dy);
            wrong += near(pixel(10 + dx, 60 + dy), expected) ? 0 : 1;
            wrong += near(pixel(50 + dx, 60 + dy), expected) ? 0 : 1;
            // Trimmed: x = (30 - 20) / 2 + 2 = 7, y = (20 - 12) / 2 - 3 = 1 inside the node.
            wrong += near(pixel(17 + dx, 11 + dy), expected) ? 0 : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The probes sit one pixel outside the drawn rectangles. The trimmed picture fills x 17..36
    // and y 11..22, so 16, 37, 10 and 23 must be black. The turned one fills x 50..69 and y
    // 60..71, and would spill over or fall short if its sides were not swapped back.
    for (auto [x, y] : {std::pair{16, 15}, {37, 15}, {25, 10}, {25, 23}, {49, 65}, {70, 65}, {55, 59}, {55, 72}}) {
        EXPECT_TRUE(near(pixel(x, y), Black)) << "outside the pictures at " << x << "," << y;
    }
    // Switching frames takes the new frame's size.
    plain->setSpriteFrame("trimmed.png");
    EXPECT_EQ(plain->getContentSize(), Size(30, 20));
    EXPECT_TRUE(plain->isFrameDisplayed(cache().getSpriteFrameByName("trimmed.png")));
}

TEST_F(SheetTest, MissingFrameLogsOnceAndChangesNothing)
{
    writeSheet("sheets/a.plist", {Plain});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/a.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_EQ(countLogged("nope.png"), 1u);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("gone.png"), nullptr);
    EXPECT_EQ(countLogged("gone.png"), 1u);
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(sprite, nullptr);
    // A failed change must leave the sprite as it was, with its old frame and its old size.
    sprite->setSpriteFrame("absent.png");
    EXPECT_EQ(countLogged("absent.png"), 1u);
    EXPECT_TRUE(sprite->isFrameDisplayed(cache().getSpriteFrameByName("plain.png")));
    EXPECT_EQ(sprite->getContentSize(), Size(W, H));
}

TEST_F(SheetTest, MalformedSheetsLoadNothing)
{
    const std::string good = makePlist("atlas.png", {Plain, Turned});
    // Changes only the first match. The check that the text was found keeps a case from testing an
    // unchanged sheet if makePlist's output ever changes. The rectangle at (30, 0) occurs only in
    // the turned frame, so those cases damage the second frame and leave the first intact.
    auto replace = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a plist", "<html><body>frames</body></html>"},
        {"no frames", replace("<key>frames</key>", "<key>pictures</key>")},
        {"bad rectangle", replace("{{30,0},{20,12}}", "{{30,0},{20}}")},
        {"words in rectangle", replace("{{30,0},{20,12}}", "{{30,0},{twenty,12}}")},
        {"empty rectangle", replace("{{30,0},{20,12}}", "{{30,0},{0,12}}")},
        {"rotated not a boolean", replace("<true/>", "<string>yes</string>")},
        {"frame not a dict",
         replace("<key>turned.png</key>\n        <dict>", "<key>turned.png</key>\n        <string/><dict>")},
        {"other format", makePlist("atlas.png", {Plain}, 3)},
        {"no texture name", replace("<string>atlas.png</string>", "<string></string>")},
        {"missing texture", makePlist("elsewhere.png", {Plain})},
    };
    for (const Case& c : cases) {
        // Each case gets its own path. The log grows over the whole loop, and the path in the
        // message is what keeps the count at one per case.
        const std::string path = std::string("sheets/") + c.name + ".plist";
        writeFile(path, c.text);
        EXPECT_FALSE(cache().addSpriteFramesWithFile(path)) << c.name;
        EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded(path)) << c.name;
        // A sheet loads completely or not at all. In several cases the first frame is well formed,
        // and still none may stay behind.
        EXPECT_EQ(cache().getSpriteFrameCount(), 0u) << c.name;
        EXPECT_EQ(countLogged("SpriteFrameCache: sheet [" + path + "]"), 1u) << c.name;
    }
    EXPECT_FALSE(cache().addSpriteFramesWithFile("sheets/never-written.plist"));
    EXPECT_EQ(countLogged("never-written.plist"), 2u) << "the file reader's line and the cache's";
    // The well-formed text loads, so the cases above failed for their own fault.
    writeFile("sheets/good.plist", good);
    EXPECT_TRUE(cache().addSpriteFramesWithFile("sheets/good.plist"));
    EXPECT_EQ(cache().getSpriteFrameCount(), 2u);
}

// Removing a sheet takes only its own frames: a name that a later sheet
// replaced stays, and sprites keep the frames they show.
TEST_F(SheetTest, RemovingSheetDropsOnlyItsFrames)
{
    writeSheet("sheets/a.plist", {Plain, SheetFrame{"shared.png", Rect(0, 0, 4, 4), {}, false, Size(4, 4)}});
    // Both sheets define shared.png with different sizes, 4 x 4 and 6 x 6, so the size tells which
    // sheet's frame the cache holds.
    writeSheet("sheets/b.plist", {Turned, SheetFrame{"shared.png", Rect(2, 2, 6, 6), {}, false, Size(6, 6)}});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/a.plist"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/b.plist"));
    // If this call read the sheet again, shared.png would go back to 4 x 4, which the next check
    // would notice.
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/a.plist")) << "a loaded sheet is not read again";
    EXPECT_EQ(cache().getSpriteFrameByName("shared.png")->getOriginalSize(), Size(6, 6));
    Sprite* sprite = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(sprite, nullptr);

    cache().removeSpriteFramesFromFile("sheets/a.plist");
    EXPECT_FALSE(cache().hasSpriteFrame("plain.png"));
    EXPECT_TRUE(cache().hasSpriteFrame("turned.png"));
    ASSERT_TRUE(cache().hasSpriteFrame("shared.png"));
    EXPECT_EQ(cache().getSpriteFrameByName("shared.png")->getOriginalSize(), Size(6, 6));
    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("sheets/a.plist"));

    cache().removeSpriteFramesFromFile("sheets/b.plist");
    EXPECT_EQ(cache().getSpriteFrameCount(), 0u);
    // With both sheets and the cached textures dropped, only the sprite's own references keep its
    // picture alive.
    TextureCache::getInstance()->removeAllTextures();
    sprite->setPosition(50, 50);
    sprite->getTexture()->setAliasTexParameters();
    render(sprite);
    // The 20 x 12 sprite is centred on (50, 50) and covers x 40..60 and y 44..56, so this pixel
    // lies in its red bottom-left quadrant.
    EXPECT_TRUE(near(pixel(41, 45), Red)) << "the sprite still holds its frame and texture";
}

// Sheets in sibling folders share one page through "../": one texture, so
// their frames draw in one batch.
TEST_F(SheetTest, SheetsSharingAPageByRelativePathShareOneTexture)
{
    // The two sheets reach the page through sheets/npc/.. and sheets/game/.., so the paths have to
    // be reduced to one form before the texture lookup, or the page would load twice.
    writePng("sheets/pages/shared.png", 64, 32, atlas);
    writeFile("sheets/npc/a.plist", makePlist("../pages/shared.png", {Plain}));
    writeFile("sheets/game/b.plist", makePlist("../pages/shared.png", {Turned}));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/npc/a.plist"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/game/b.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("plain.png")->getTexture(),
              cache().getSpriteFrameByName("turned.png")->getTexture());
}

// Screens that overlap during a transition lease the same sheet: it stays
// while any of them lives and leaves with the last, whichever order they go in.
TEST_F(SheetTest, LeasedSheetLeavesWithItsLastUser)
{
    writeSheet("sheets/a.plist", {Plain});
    SpriteFrameCache::SheetLease first = cache().leaseSheet("sheets/a.plist");
    ASSERT_TRUE(first.isHeld());
    // Held through a pointer so that the test can end this lease's life in the middle of the
    // function.
    auto second = std::make_unique<SpriteFrameCache::SheetLease>(cache().leaseSheet("sheets/a.plist"));
    EXPECT_EQ(cache().getSheetUserCount("sheets/a.plist"), 2);

    first.release();
    first.release();
    EXPECT_EQ(cache().getSheetUserCount("sheets/a.plist"), 1) << "a second release counts nothing";
    EXPECT_TRUE(cache().hasSpriteFrame("plain.png"));

    // A lease moved into a container is still one user.
    std::vector<SpriteFrameCache::SheetLease> held;
    held.push_back(std::move(*second));
    // Destroys the lease that was moved from. It must give nothing back, because its claim now
    // belongs to the one in the vector.
    second.reset();
    EXPECT_EQ(cache().getSheetUserCount("sheets/a.plist"), 1);
    EXPECT_TRUE(cache().hasSpriteFrame("plain.png"));

    // Destroying a lease counts as releasing it. This was the last one, so the sheet goes and
    // takes its frames with it.
    held.clear();
    EXPECT_EQ(cache().getSheetUserCount("sheets/a.plist"), 0);
    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("sheets/a.plist"));
    EXPECT_FALSE(cache().hasSpriteFrame("plain.png"));

    SpriteFrameCache::SheetLease again = cache().leaseSheet("sheets/a.plist");
    EXPECT_TRUE(again.isHeld());
    EXPECT_TRUE(cache().hasSpriteFrame("plain.png")) << "a sheet left by its users loads again";
}

// A sheet added for good outlives its leases; a lease that outlives its
// sheet's removal, or the cache itself, must not take a later load with it.
TEST_F(SheetTest, LeasesDoNotTakeWhatTheyDoNotHold)
{
    writeSheet("sheets/a.plist", {Plain});
    writeSheet("sheets/b.plist", {Turned});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/a.plist"));
    // The user count goes from one back to zero here, but the sheet was also added directly, so it
    // has to stay loaded.
    cache().leaseSheet("sheets/a.plist").release();
    EXPECT_TRUE(cache().hasSpriteFrame("plain.png")) << "added for good";

    SpriteFrameCache::SheetLease stale = cache().leaseSheet("sheets/b.plist");
    cache().removeSpriteFramesFromFile("sheets/b.plist");
    SpriteFrameCache::SheetLease current = cache().leaseSheet("sheets/b.plist");
    // This lease was taken on the load that was removed. Although the path is the same, releasing
    // it must not lower the count of the newer load, which would otherwise reach zero and unload
    // the sheet under its user.
    stale.release();
    EXPECT_EQ(cache().getSheetUserCount("sheets/b.plist"), 1);
    EXPECT_TRUE(cache().hasSpriteFrame("turned.png")) << "the stale lease belongs to the removed load";

    SpriteFrameCache::destroyInstance();
    // The cache that issued this lease has been destroyed, so the release must neither reach into
    // it nor affect a cache that is created later.
    current.release();
    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("sheets/b.plist"));
    SpriteFrameCache::SheetLease fresh = cache().leaseSheet("sheets/b.plist");
    EXPECT_TRUE(fresh.isHeld());

    SpriteFrameCache::SheetLease missing = cache().leaseSheet("sheets/never-written.plist");
    // A sheet that cannot be read still returns a lease object, but one that holds nothing and is
    // not counted as a user.
    EXPECT_FALSE(missing.isHeld());
    EXPECT_EQ(cache().getSheetUserCount("sheets/never-written.plist"), 0);
}

// A screen leases its sheets at once; each lease must still belong to the
// sheet at its place in the list, whatever order their pages load in.
TEST_F(SheetTest, LeasingSheetsTogetherGivesEachItsOwnLease)
{
    writeSheet("sheets/a.plist", {Plain});
    writeSheet("sheets/b.plist", {Turned});
    // The unreadable sheet stands in the middle on purpose. It must keep its slot as a lease that
    // holds nothing, or the lease for b.plist would move to index 1 and callers could no longer
    // match leases to paths by position.
    std::vector<SpriteFrameCache::SheetLease> leases =
        cache().leaseSheets({"sheets/a.plist", "sheets/never-written.plist", "sheets/b.plist"});
    ASSERT_EQ(leases.size(), 3u);
    EXPECT_EQ(leases[0].getPlist(), "sheets/a.plist");
    EXPECT_TRUE(leases[0].isHeld());
    EXPECT_FALSE(leases[1].isHeld());
    EXPECT_EQ(leases[2].getPlist(), "sheets/b.plist");
    EXPECT_EQ(cache().getSheetUserCount("sheets/b.plist"), 1);
    EXPECT_EQ(countLogged("cannot read sheet [sheets/never-written.plist]"), 1u);

    // Each sheet here has just one user, so dropping the leases unloads both.
    leases.clear();
    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("sheets/a.plist"));
    EXPECT_FALSE(cache().hasSpriteFrame("turned.png"));
}
