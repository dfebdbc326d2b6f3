// The export dialog ("export.layout"): the member kind and the floors, some eighty drawing,
// Excel, plan, IFC and web-model options, and the buttons that start the exports of the open
// project. It computes nothing of the exports itself: every click builds a fresh options record
// from the widgets and hands it to the export entries. The option states are kept per user in the
// setting "ExportPara".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class Texture;
class ToggleButton;
}  // namespace CEGUI

namespace VORN {
class Texture;
using TexturePtr = std::shared_ptr<Texture>;
}  // namespace VORN

namespace zel {

class FloorLayer;
class IFC_IO;
class Widget_AutoScroll;
struct BuildingRecord;
struct ExportDxfParm;

class GUI_Export : public GUI_Base {
public:
    static constexpr const char* kLayout = "export.layout";
    static constexpr const char* kSettingKey = "ExportPara";
    static constexpr int kKindCount = 8;

    // One row of the floor list.
    struct FloorRow {
        CEGUI::Window* checkBox = nullptr;
        CEGUI::Window* frame = nullptr;
        std::shared_ptr<FloorLayer> floor;  // none for a spare row
    };

    // The entries the buttons start; tests replace them. Defaults: the program's export entries,
    // the folder picker and message boxes of the project front end, and the graphics system's
    // deferred calls.
    struct Entries {
        std::function<int(int kind, BuildingRecord&, std::shared_ptr<ExportDxfParm>)> drawings;
        std::function<void(std::shared_ptr<ExportDxfParm>)> excel;
        std::function<int(bool walls, BuildingRecord&, std::shared_ptr<ExportDxfParm>)> cam;
        std::function<int(BuildingRecord&, std::shared_ptr<ExportDxfParm>)> upload;
        std::function<void(IFC_IO&, BuildingRecord&, const std::vector<int32_t>&)> ifc;
        std::function<std::vector<std::string>(const ExportDxfParm&, uint32_t typeFlag)> plannedFiles;
        std::function<bool(std::string& folder)> chooseFolder;
        std::function<bool(const std::string& text, const std::string& title)> askOkCancel;
        std::function<void(const std::string& text, const std::string& title)> tell;
        std::function<void(std::function<void()>)> defer;
        std::function<bool(const std::string& url)> openUrl;
        std::function<bool(std::string& file)> chooseImageFile;
        // The whole model drawn from above into the graphics system's off-screen 170 x 170
        // package; null without one.
        std::function<VORN::TexturePtr()> modelThumbnail;
    };

    GUI_Export();
    ~GUI_Export() override;

    void setVisible(bool show) override;
    void refresh() override;

    // ---- option store ------------------------------------------------------------------------
    // Reads "ExportPara" of the current user into the widgets; values that do not fit their
    // widget are ignored, a broken value changes nothing.
    void loadOptions();
    void loadExportParameters() { loadOptions(); }
    // Applies a stored text to the widgets (what loadOptions does with the setting's value).
    void applyOptionsText(const std::string& text);
    // The widgets' states as the stored JSON text, without storing it.
    std::string optionsText() const;
    // Stores optionsText() under "ExportPara" and returns it.
    std::string saveOptions();

    // ---- options record ----------------------------------------------------------------------
    std::shared_ptr<ExportDxfParm> buildDrawingOptions();
    // "AreaVolumeIncludeHole" and "VolumeExceptHole300" as the weight and volume computations
    // take them.
    bool areaVolumeIncludeHole() const;
    bool volumeExceptHole300() const;

    // ---- steps (public for the tests) --------------------------------------------------------
    void showKindPage();
    void rebuildFloorRows();
    void setRowChecked(size_t row, bool checked);
    // The first selected kind button, -1 when none.
    int selectedKind() const;
    // The folder for a drawing or CAM export, after the overwrite question for the files the
    // export will write; empty when cancelled.
    std::string chooseTargetFolder(const ExportDxfParm& parm, uint32_t typeFlag);
    int runDrawingExport(const std::shared_ptr<ExportDxfParm>& parm);
    void applyIfcOptions();
    // recount false (a row click): the per-floor counts of the last estimate are summed again;
    // otherwise every floor is counted anew.
    void updateIfcEstimate(bool recount = true);
    // The model changed: the next estimate counts anew.
    void onUndoChanged(UndoBase* record) override;
    void refreshWebPage();
    void onWebUploadDone(std::shared_ptr<ExportDxfParm> parm);
    // Saves the QR panel as a picture (the QR code and the model preview where the panel shows
    // them); false (with a console line) when it was not written.
    bool saveQrPicture(const std::string& file);
    // The preview's pixels read back from its texture: red, green, blue, alpha, rows top first.
    // False (nothing changed) before the first preview or when the texture cannot be read.
    bool readPreviewPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    // The address the QR code carries: every byte from 0x80 up percent-encoded.
    static std::string qrText(const std::string& address);
    // The picture file name with ".jpg" appended unless it ends in ".jpg" (any case).
    static std::string jpgFileName(const std::string& name);
    // The floors of the visible ticked rows that hold one, in row order.
    std::vector<std::shared_ptr<FloorLayer>> selectedFloors() const;
    // An export's tasks still run (the program is busy); a second export is refused meanwhile.
    bool exportRunning() const;

    // Handlers.
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onRowToggled(const CEGUI::EventArgs& args);
    bool onOptionToggled(const CEGUI::EventArgs& args);
    bool onIfcContentToggled(const CEGUI::EventArgs& args);
    bool onCableBoxLayerToggled(const CEGUI::EventArgs& args);
    bool onPictureSizeChanged(const CEGUI::EventArgs& args);

    // Window lookups below the root ("plate_frame/export"); null when absent.
    CEGUI::Window* child(const char* path) const;
    CEGUI::ToggleButton* toggle(const char* path) const;
    bool selected(const char* path) const;
    void setSelected(const char* path, bool on);

    Entries entries;
    std::vector<FloorRow> floorRows;
    std::vector<int32_t> selectedFloorIndices;
    std::shared_ptr<IFC_IO> ifcExporter;
    std::array<CEGUI::Window*, kKindCount> pages{};
    std::array<CEGUI::Window*, kKindCount> kindButtons{};
    std::unique_ptr<Widget_AutoScroll> floorList;
    // The last QR code's side in modules (0 before the first) and the texture side in pixels.
    int qrModules = 0;
    int qrTextureSide = 0;
    std::vector<uint8_t> qrPixels;  // the last QR picture, A8R8G8B8 rows (kept for the tests)
    // The texture the preview shows (the last thumbnail rendered, held so that it outlives a
    // project change); null before the first.
    VORN::TexturePtr previewTexture;

private:
    void ensureIfcExporter();
    void createOptionCombobox(const char* path, const std::vector<const char*>& items, int selectedIndex);
    void appendSelectedFloors(ExportDxfParm& parm) const;
    bool startExclusiveExport();
    void uploadQrTexture();
    void showModelPreview();
    CEGUI::Texture* qrTexture_ = nullptr;
};

}  // namespace zel
