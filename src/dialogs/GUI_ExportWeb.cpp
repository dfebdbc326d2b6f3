// The web model page of the export dialog: the QR code of the project's web address, the upload
// started one frame after the click, and the QR panel saved as a JPG picture.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cctype>

#include "dialogs/GUI_Export.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "export/ProjectUploadPackage.h"
#include "foundation/LogBase.h"
#include "foundation/QrEncoder.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/PixelFormat.h"
#include "vorn/core/Texture.h"
#include "vorn/gl/GL3PlusTextureManager.h"

namespace zel {

namespace {

constexpr const char* kQrImage = "GUI_Export_rqimg";
constexpr const char* kPreviewImage = "GUI_Export_previewimg";
constexpr const char* kReuploadCaption = "重新导出(更新模型且保留状态)";
// The page the QR code shows before the first upload (global setting, empty: none).
constexpr const char* kPlaceholderSetting = "WebViewerPlaceholderPage";
constexpr int kModulePixels = 4;

CEGUI::String webPageText(const std::string& utf8) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str())); }

}  // namespace

std::string GUI_Export::qrText(const std::string& address)
{
    static const char* hex = "0123456789ABCDEF";
    std::string text;
    text.reserve(address.size());
    for (unsigned char c : address) {
        if (c < 0x80) {
            text.push_back(char(c));
        } else {
            text.push_back('%');
            text.push_back(hex[c >> 4]);
            text.push_back(hex[c & 0xF]);
        }
    }
    return text;
}

std::string GUI_Export::jpgFileName(const std::string& name)
{
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (tail == ".jpg")
            return name;
    }
    return name + ".jpg";
}

void GUI_Export::refreshWebPage()
{
    ObjectManager* om = ObjectManager::getSingletonPtr();
    const std::string project = om ? om->exportText : std::string();
    if (CEGUI::Window* label = child("webBim/mRQImage_background/mLabel_ProjectName"))
        label->setText(webPageText(project));
    std::string address = om ? om->webViewLink() : std::string();
    const bool uploaded = !address.empty();
    for (const char* path : {"webBim/mRQImage_background", "webBim/mViewWebBim", "webBim/mSaveRQImage"})
        if (CEGUI::Window* window = child(path))
            window->setVisible(uploaded);
    if (CEGUI::Window* button = child("webBim/mExportWebBim"))
        button->setText(webPageText(uploaded ? kReuploadCaption : "导出"));
    if (!uploaded)
        address = getGlobalSettingValue(kPlaceholderSetting);

    QrEncoder encoder;
    const std::string text = qrText(address);
    if (text.empty() || !encoder.encode(text.c_str())) {
        qrModules = 0;
        qrPixels.clear();
        showModelPreview();
        return;
    }
    const int n = encoder.symbolSize;
    const int side = kModulePixels * n;
    qrModules = n;
    qrTextureSide = side;
    // Red, green, blue, alpha per pixel, rows top first.
    qrPixels.assign(size_t(side) * size_t(side) * 4, 0xFF);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (!encoder.isDark(i, j))
                continue;
            for (int y = kModulePixels * j; y < kModulePixels * (j + 1); ++y)
                for (int x = kModulePixels * i; x < kModulePixels * (i + 1); ++x) {
                    uint8_t* p = &qrPixels[(size_t(y) * size_t(side) + size_t(x)) * 4];
                    p[0] = p[1] = p[2] = 0;
                }
        }
    uploadQrTexture();
    showModelPreview();
}

void GUI_Export::showModelPreview()
{
    VORN::TexturePtr texture = entries.modelThumbnail ? entries.modelThumbnail() : nullptr;
    CEGUI::Window* window = child("webBim/mRQImage_background/mPreviewImage");
    if (texture) {
        previewTexture = texture;
        // The image is re-pointed every time: the package may have re-made its target.
        if (VORN::GuiSystem* gui = VORN::GuiSystem::getSingletonPtr()) {
            auto* gl = dynamic_cast<VORN::GL3PlusTexture*>(texture.get());
            const CEGUI::Sizef size{float(texture->getWidth()), float(texture->getHeight())};
            gui->showEngineTexture(kPreviewImage, gl ? gl->getGLID() : 0u, size);
            if (window && CEGUI::ImageManager::getSingleton().isDefined(kPreviewImage))
                window->setProperty("Image", kPreviewImage);
        }
    }
    // Without a texture the preview keeps the picture it had.
    if (window)
        window->invalidate();
}

void GUI_Export::uploadQrTexture()
{
    CEGUI::System* system = CEGUI::System::getSingletonPtr();
    if (!system || qrPixels.empty())
        return;
    CEGUI::Renderer& renderer = *system->getRenderer();
    const CEGUI::Sizef size{float(qrTextureSide), float(qrTextureSide)};
    if (!qrTexture_)
        qrTexture_ = renderer.isTextureDefined(kQrImage) ? &renderer.getTexture(kQrImage)
                                                         : &renderer.createTexture(kQrImage);
    qrTexture_->loadFromMemory(qrPixels.data(), size, CEGUI::Texture::PF_RGBA);
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    auto* image = images.isDefined(kQrImage) ? static_cast<CEGUI::BasicImage*>(&images.get(kQrImage))
                                             : static_cast<CEGUI::BasicImage*>(&images.create("BasicImage", kQrImage));
    image->setTexture(qrTexture_);
    image->setArea(CEGUI::Rectf(CEGUI::Vector2f(0, 0), size));
    image->setAutoScaled(CEGUI::ASM_Disabled);
    if (CEGUI::Window* window = child("webBim/mRQImage_background/mRQImage")) {
        window->setProperty("Image", kQrImage);
        window->invalidate();
    }
}

void GUI_Export::onWebUploadDone(std::shared_ptr<ExportDxfParm> parm)
{
    ObjectManager* om = ObjectManager::getSingletonPtr();
    if (!om || !entries.upload)
        return;
    const std::shared_ptr<ExportDxfParm> options = parm;
    const int result = entries.upload(om->currentBuilding(), std::move(parm));
    if (result == 0) {
        consolePrint("WebBim 数据创建成功，可以通过扫描二维码访问。", kConsoleSuccess);
        refreshWebPage();
    } else if (result == 1) {
        consolePrint("用户取消...", kConsoleError);
    } else if (result == -5) {
        consolePrint("WebBim 数据上传失败...", kConsoleError);
        if (const std::string detail = options ? webUploadFailureDetail(*options) : std::string(); !detail.empty())
            consolePrint(detail, kConsoleError);
    }
}

bool GUI_Export::readPreviewPixels(std::vector<uint8_t>& rgba, int& width, int& height) const
{
    if (!previewTexture || !previewTexture->getBuffer())
        return false;
    const uint32_t w = previewTexture->getWidth(), h = previewTexture->getHeight();
    if (w == 0 || h == 0)
        return false;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    try {
        previewTexture->getBuffer()->blitToMemory(VORN::PixelBox(w, h, 1, VORN::PF_BYTE_RGBA, pixels.data()));
    } catch (const std::exception&) {
        return false;
    }
    rgba = std::move(pixels);
    width = int(w);
    height = int(h);
    return true;
}

namespace {

// Copies a picture of red, green, blue, alpha rows into the blue, green, red rows of out (w x h),
// scaled (nearest pixel) to the rectangle at (left, top) of size (boxW, boxH); clipped to out.
void blitIntoPicture(const uint8_t* source, int sourceW, int sourceH, uint8_t* out, int w, int h, int left, int top,
                     int boxW, int boxH)
{
    if (sourceW <= 0 || sourceH <= 0 || boxW <= 0 || boxH <= 0)
        return;
    for (int y = std::max(0, -top); y < boxH && top + y < h; ++y) {
        const int sy = int(int64_t(y) * sourceH / boxH);
        for (int x = std::max(0, -left); x < boxW && left + x < w; ++x) {
            const int sx = int(int64_t(x) * sourceW / boxW);
            const uint8_t* p = &source[(size_t(sy) * size_t(sourceW) + size_t(sx)) * 4];
            uint8_t* q = &out[(size_t(top + y) * size_t(w) + size_t(left + x)) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
}

// A child's pixel rectangle inside a parent of size (w, h).
void childRectangle(const CEGUI::Window& window, int w, int h, int& left, int& top, int& width, int& height)
{
    left = int(CEGUI::CoordConverter::asAbsolute(window.getXPosition(), float(w)));
    top = int(CEGUI::CoordConverter::asAbsolute(window.getYPosition(), float(h)));
    width = int(CEGUI::CoordConverter::asAbsolute(window.getWidth(), float(w)));
    height = int(CEGUI::CoordConverter::asAbsolute(window.getHeight(), float(h)));
}

}  // namespace

bool GUI_Export::saveQrPicture(const std::string& file)
{
    // The panel as the dialog draws it, composed from its own contents at its pixel size: white,
    // with the QR code where "mRQImage" stands, the model preview where "mPreviewImage" stands and
    // the project name on "mLabel_ProjectName"; nothing outside the panel is read.
    CEGUI::Window* panel = child("webBim/mRQImage_background");
    CEGUI::Window* qr = child("webBim/mRQImage_background/mRQImage");
    CEGUI::Window* preview = child("webBim/mRQImage_background/mPreviewImage");
    if (!panel || qrPixels.empty()) {
        consolePrint("二维码图片保存失败：没有可保存的二维码", kConsoleError);
        return false;
    }
    const int w = std::max(1, int(panel->getPixelSize().d_width));
    const int h = std::max(1, int(panel->getPixelSize().d_height));
    VORN::Image image;
    image.create(uint32_t(w), uint32_t(h), VORN::PF_R8G8B8);
    uint8_t* out = image.getData();
    std::fill(out, out + size_t(w) * size_t(h) * 3, uint8_t(0xFF));
    // Each picture stretched over its image window, as the window draws it.
    int left = 0, top = 0, boxW = qrTextureSide, boxH = qrTextureSide;
    if (qr)
        childRectangle(*qr, w, h, left, top, boxW, boxH);
    blitIntoPicture(qrPixels.data(), qrTextureSide, qrTextureSide, out, w, h, left, top, boxW, boxH);
    std::vector<uint8_t> previewPixels;
    int previewW = 0, previewH = 0;
    if (preview && readPreviewPixels(previewPixels, previewW, previewH)) {
        childRectangle(*preview, w, h, left, top, boxW, boxH);
        blitIntoPicture(previewPixels.data(), previewW, previewH, out, w, h, left, top, boxW, boxH);
    }
    if (CEGUI::Window* label = child("webBim/mRQImage_background/mLabel_ProjectName");
        label && !label->getText().empty()) {
        childRectangle(*label, w, h, left, top, boxW, boxH);
        const int fontSize = std::clamp(boxH * 2 / 3, 8, 48);
        drawPictureText(image, std::string(label->getText().c_str()), float(left) + float(boxW) / 2,
                        float(top) + float(boxH) / 2, fontSize);
    }
    try {
        image.save(file);
    } catch (const std::exception& error) {
        consolePrint("二维码图片保存失败：" + file + " " + error.what(), kConsoleError);
        return false;
    }
    consolePrint("二维码图片已保存至 " + file, kConsoleSuccess);
    return true;
}

}  // namespace zel
