// The web model page of the export dialog: the QR code of the project's web address, the upload
// started one frame after the click, and the QR panel saved as a JPG picture.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cctype>

#include "dialogs/GUI_Export.h"
#include "dxf/ExportDxfParm.h"
#include "foundation/LogBase.h"
#include "foundation/QrEncoder.h"
#include "foundation/Settings.h"
#include "model/ObjectManager.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelFormat.h"

namespace zel {

namespace {

constexpr const char* kQrImage = "GUI_Export_rqimg";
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
    const int result = entries.upload(om->currentBuilding(), std::move(parm));
    if (result == 0) {
        consolePrint("WebBim 数据创建成功，可以通过扫描二维码访问。", kConsoleSuccess);
        refreshWebPage();
    } else if (result == 1) {
        consolePrint("用户取消...", kConsoleError);
    } else if (result == -5) {
        consolePrint("WebBim 数据上传失败...", kConsoleError);
    }
}

bool GUI_Export::saveQrPicture(const std::string& file)
{
    // The panel as the dialog draws it, composed from its own contents at its pixel size: white,
    // with the QR code where "mRQImage" stands; nothing outside the panel is read.
    CEGUI::Window* panel = child("webBim/mRQImage_background");
    CEGUI::Window* qr = child("webBim/mRQImage_background/mRQImage");
    if (!panel || qrPixels.empty()) {
        consolePrint("二维码图片保存失败：没有可保存的二维码", kConsoleError);
        return false;
    }
    const int w = std::max(1, int(panel->getPixelSize().d_width));
    const int h = std::max(1, int(panel->getPixelSize().d_height));
    int left = 0, top = 0;
    if (qr) {
        left = int(CEGUI::CoordConverter::asAbsolute(qr->getXPosition(), float(w)));
        top = int(CEGUI::CoordConverter::asAbsolute(qr->getYPosition(), float(h)));
    }
    VORN::Image image;
    image.create(uint32_t(w), uint32_t(h), VORN::PF_R8G8B8);
    uint8_t* out = image.getData();
    std::fill(out, out + size_t(w) * size_t(h) * 3, uint8_t(0xFF));
    for (int y = 0; y < qrTextureSide; ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= h)
            continue;
        for (int x = 0; x < qrTextureSide; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= w)
                continue;
            const uint8_t* p = &qrPixels[(size_t(y) * size_t(qrTextureSide) + size_t(x)) * 4];
            uint8_t* q = &out[(size_t(ty) * size_t(w) + size_t(tx)) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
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
