// The animation written as a video through a render package on EGL surfaceless llvmpipe, checked
// with Debian's ffprobe and ffmpeg: stream format, frame count of a 10-second animation, a
// cancelled export that still decodes, and the first frame against our own render of time 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "VideoCheck.h"
#include "building/AnimationManager.h"
#include "building/AnimationVideoExport.h"
#include "building/AssemblingAnimation.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/VideoRecorder.h"
#include "ui/GUI_Console.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Ties the animation to the fixture's one package. It reports floor -1 and drops floor and section
// box calls, so nothing the animation asks of the view changes what the scene shows.
class PackageView : public AnimationView {
public:
    explicit PackageView(RenderPackage* p) : package_(p) {}
    RenderPackage* package() override { return package_; }
    int shownFloorIndex() override { return -1; }
    void showFloor(int) override {}
    void setSectionBox(bool, const Vector3&, const Vector3&) override {}

private:
    RenderPackage* package_;
};

// The fixture is itself the export's host: tests pass *this to exportAnimationVideo, which calls
// back into the overrides below, and the counters pumps and rendered record what it asked for.
class ExportTest : public ::testing::Test, protected testsupport::HeadlessEngine, public VideoExportHost {
protected:
    void SetUp() override
    {
        // A skip here returns from SetUp and the test body is not run, but gtest still calls
        // TearDown, which therefore has to cope with an engine that never started.
        if (!videocheck::toolsPresent())
            GTEST_SKIP() << "ffmpeg and ffprobe (Debian package ffmpeg) are needed";
        std::string why;
        if (!startHeadlessEngine(true, &why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        scene = root->createSceneManager(0, 2, VORN::INSTANCING_CULLING_SINGLETHREAD, "video");
        manager = makeRenderManager(scene);
        std::array<std::array<float, 3>, 30> colours{};
        for (auto& c : colours)
            c = {0.5f, 0.5f, 0.5f};
        // Two layers leave the common grey so that the two quads differ from each other in the
        // picture.
        colours[1] = {0.8f, 0.2f, 0.2f};
        colours[2] = {0.1f, 0.1f, 0.6f};
        manager->createLayerDatablocks(colours);
        pkg = manager->createRenderPackage();
        // The tests look for this width of 64 after an export, to see that the package got its
        // size back or was never resized.
        pkg->resize(64, 64);
        pkg->setViewWindow(100.0f, 60.0f);
        // Both quads stay within x ±50 and z ±30, half of the 100 by 60 view window, with a gap of
        // 5 between them.
        quad(-40, -25, -5, 20, manager->layerSets[1][0]);
        quad(0, -20, 45, 10, manager->layerSets[2][0]);
        console = std::make_unique<GUI_Console>();
    }

    void TearDown() override
    {
        // Null after a skipped SetUp, when there is nothing to take down.
        if (!rs)
            return;
        // Dependents go first: the renderables use the scene's memory manager, the package came
        // from the manager, and the scene belongs to root, which goes last.
        for (DynamicRenderable* r : renderables) {
            r->detachFromParent();
            delete r;
        }
        delete pkg;
        manager.reset();
        root.reset();
    }

    void quad(float x0, float z0, float x1, float z1, HlmsDRDatablock* datablock)
    {
        // Ids count up from 100 with the vector's size, so each quad gets its own.
        auto* r = new DynamicRenderable(static_cast<VORN::IdType>(100 + renderables.size()),
                                        scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), scene);
        r->setRenderQueueGroup(0);
        scene->getRootSceneNode()->attachObject(r);
        renderables.push_back(r);
        auto p = std::make_shared<Vector3Array>(
            Vector3Array{Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)});
        // One upward normal serves the whole quad: the six zeros in ni point every triangle corner
        // at it.
        auto n = std::make_shared<Vector3Array>(Vector3Array{Vector3(0, 1, 0)});
        auto pi = std::make_shared<IndexArray>(IndexArray{0, 1, 2, 0, 2, 3});
        auto ni = std::make_shared<IndexArray>(IndexArray(6, 0));
        // A failed ASSERT leaves only this helper, not SetUp, but gtest then skips the test body
        // because SetUp recorded a fatal failure.
        ASSERT_TRUE(r->setTriangles(p, n, pi, ni, VORN::Aabb::newFromExtents(Vector3(x0, 0, z0), Vector3(x1, 0.1f, z1))));
        r->subRenderable()->setDatablock(datablock);
    }

    // ---- the host --------------------------------------------------------------------------------
    RenderPackage* package() override { return pkg; }
    // With cancelAfter at -1 the left side fails, so pumps is not counted and the export runs to
    // its end. With 0 the first call already cancels; with 2 the third would, since pumps is
    // compared before it is raised.
    bool pumpEventsForExport() override { return cancelAfter >= 0 && pumps++ >= cancelAfter; }
    // The time argument is ignored: the pose must already be set on the animation when this is
    // called.
    void renderFrame(float) override
    {
        requestRedraw();
        manager->renderFrame();
        rs->_endFrame();
        ++rendered;
    }
    VORN::SceneManager* sceneManager() override { return scene; }

    // Sets the length directly instead of building a schedule, so the number of video frames
    // follows from seconds alone. The caller owns the result; it is not added to the manager.
    std::unique_ptr<AssemblingAnimation> animation(float seconds)
    {
        auto a = std::make_unique<AssemblingAnimation>(&animations);
        a->setView(std::make_shared<PackageView>(pkg));
        a->duration = seconds;
        return a;
    }

    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<RenderManager> manager;
    RenderPackage* pkg = nullptr;
    std::vector<DynamicRenderable*> renderables;
    std::unique_ptr<GUI_Console> console;
    AnimationManager animations;
    int cancelAfter = -1, pumps = 0, rendered = 0;
    testsupport::TempDir dir;
};

TEST_F(ExportTest, TenSecondsAtThirtyGiveThreeHundredAndOneFramesOfAnOddWidth)
{
    const auto file = dir.path() / "assembly.mp4";
    auto a = animation(10.0f);
    EXPECT_EQ(exportAnimationVideo(animations, *a, file.string(), 861, 480, 30.0f, *this), kVideoWritten);
    EXPECT_FALSE(animations.exporting);
    EXPECT_EQ(console->entries().back().text, "视频输出成功");
    // The package has its own size back and the animation left animation mode.
    EXPECT_EQ(pkg->mainTarget->getWidth(), 64u);
    EXPECT_FALSE(a->state & AnimationBase::kViewStateSaved);

    auto info = videocheck::probe(file);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["pix_fmt"], "yuv420p");
    EXPECT_EQ(info["r_frame_rate"], "30/1");
    // The width asked for is 861, but yuv420p stores colour at half width and height, so the video
    // is one pixel wider to be even.
    EXPECT_EQ(info["width"], "862");
    EXPECT_EQ(info["height"], "480");
    // 10 s at 30 per second make 300 steps, and both ends are written: 0, 1/30, up to 10.0, hence
    // 301.
    EXPECT_EQ(info["nb_read_frames"], "301");
    EXPECT_EQ(videocheck::decodeErrors(file), "");

    // Our own render of time 0 at the video's size, in animation mode as the export had it.
    a->play();
    a->time = 0.0f;
    // A step of zero seconds applies the pose at the time just set without moving past it.
    a->advance(0.0f, true);
    pkg->resize(861, 480);
    // 861 by 480 is about 1.79 to 1, while the view window was set at 100 by 60, about 1.67, so
    // the aspect has to follow the new size before drawing.
    pkg->updateAspect();
    renderFrame(0.0f);
    std::vector<uint8_t> pixels(size_t(861) * 480 * 4);
    pkg->mainTarget->copyContentsToMemory(VORN::PixelBox(861, 480, 1, VORN::PF_A8R8G8B8, pixels.data()));
    a->stop();
    VORN::Image image;
    image.loadDynamicImage(pixels.data(), 861, 480, VORN::PF_A8R8G8B8);
    const auto png = dir.path() / "time0.png";
    image.save(png.string());
    // H.264 is lossy, so equality can't be asked for. 30 dB means a mean square error of about 65,
    // or some 8 levels out of 255.
    EXPECT_GT(videocheck::firstFramePsnr(file, png, 861, 480), 30.0);
    // KVTA_RENDER_PICTURES names a folder to keep the video and the picture in.
    if (const char* keep = std::getenv("KVTA_RENDER_PICTURES")) {
        // The folder must already exist: this form of copy_file throws on failure, which fails the
        // test.
        std::filesystem::copy_file(file, std::filesystem::path(keep) / "assembly.mp4",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "assembly_time0.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

TEST_F(ExportTest, EscOnTheFirstFrameStillWritesASoundFile)
{
    const auto file = dir.path() / "cancelled.mp4";
    auto a = animation(10.0f);
    // The very first pump cancels, yet one decodable frame is expected, so cancelling must still
    // finish the file properly.
    cancelAfter = 0;
    EXPECT_EQ(exportAnimationVideo(animations, *a, file.string(), 320, 240, 30.0f, *this), kVideoCancelled);
    EXPECT_EQ(console->entries().back().text, "已经取消。");
    auto info = videocheck::probe(file);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["nb_read_frames"], "1");
    EXPECT_EQ(videocheck::decodeErrors(file), "");
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsReportedAndNothingIsRendered)
{
    auto a = animation(1.0f);
    // The parent folders don't exist, so the file can't be opened.
    const auto file = dir.path() / "no" / "such" / "folder.mp4";
    EXPECT_EQ(exportAnimationVideo(animations, *a, file.string(), 320, 240, 30.0f, *this), kVideoNotOpened);
    EXPECT_EQ(console->entries().back().text, "输出文件打开失败，请确保该文件可改写。");
    EXPECT_EQ(console->entries().back().level, kConsoleError);
    // With the unchanged width below, this shows the failure comes before the package is touched.
    EXPECT_EQ(rendered, 0);
    EXPECT_EQ(pkg->mainTarget->getWidth(), 64u);
    EXPECT_FALSE(animations.exporting);
}

TEST_F(ExportTest, MissingEncoderLibrariesAreReportedAsSuchAndNothingIsRendered)
{
    VideoLibraryNames names = VideoRecorder::libraryNames();
    names.format = "libavformat-kvta-missing.so.0";
    VideoRecorder::setLibraryNamesForTesting(names);
    auto a = animation(1.0f);
    const auto file = dir.path() / "nolibrary.mp4";
    const int result = exportAnimationVideo(animations, *a, file.string(), 320, 240, 30.0f, *this);
    // The names are set through a static call and would outlive this test, so they are replaced
    // before any check runs.
    VideoRecorder::setLibraryNamesForTesting({});
    EXPECT_EQ(result, kVideoNotOpened);
    const std::string& text = console->entries().back().text;
    // rfind from position 0 matches only at the start; the text after the bracket varies and must
    // name the library that failed.
    EXPECT_EQ(text.rfind("视频编码库加载失败，无法输出，请重新安装软件或联系技术服务（", 0), 0u) << text;
    EXPECT_NE(text.find("libavformat-kvta-missing.so.0"), std::string::npos) << text;
    EXPECT_EQ(console->entries().back().level, kConsoleError);
    EXPECT_EQ(rendered, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(animations.exporting);
}

}  // namespace
