// The web model upload: the project is saved, packed into two in-memory ZIP archives (the
// building's scene document; the pictures, data buffers, project information and the project
// file itself) and sent with the user header and the production status list as one online-session
// message (39); the server's web model identifier is kept in the request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace zel {

struct BuildingRecord;
struct ExportDxfParm;

inline constexpr uint32_t kWebModelUploadMessage = 39;
inline constexpr const char* kProductionStatusList = "下料,浇筑,运输,工地堆料,吊装完成,监理,验收";
// The uploaded mark in the project's identity word.
inline constexpr uint64_t kUploadedMark = 0x8;

// The project information table's values.
struct ProjectInfoValues {
    float rebarCorrection = 1.0f;
    float steelUnitWeight = 7850.0f;
    float concreteUnitWeight = 2500.0f;
    float lightConcreteUnitWeight = 1450.0f;
    bool barWeightsIncluded = true;
};
// "projectInfo.minfo": one FlatBuffers table (slots 0 int 1, 1-4 the floats, 5 int the bar flag;
// zeros left out), ended but not finished: the vtable followed by the table, no root offset.
std::string projectInfoTable(const ProjectInfoValues& values);

// One archive entry: the bytes, or the file read from disk when filePath is set.
struct PackageEntry {
    std::string name;
    std::string bytes;
    std::string filePath;
};
// A deflated ZIP archive in memory holding the entries in order; false when any entry could not be
// added (a file that cannot be read included) or the archive could not be closed.
bool packArchive(const std::vector<PackageEntry>& entries, std::string& archive);

// What goes into the package besides the saved project file.
struct UploadContent {
    std::string sceneJson;                        // written into "building.json" with a "\n"
    std::vector<std::string> images;              // 10000000.png, 10000001.png, ...
    std::map<int32_t, std::string> shapeImages;   // <shape number>.png
    std::vector<std::pair<std::string, std::string>> buffers;  // <name>.minfo
    ProjectInfoValues info;
};
// The building file added to the contents: the pictures the building's member records bring, then
// one buffer a member record (named by the member's identifier text), the lists in the order slab
// panels, walls, stairs, beams, columns.
void addBuildingFile(UploadContent& content, BuildingRecord& building);

// Both archives; false (nothing usable) on any packing error or when either holds 100 bytes or
// fewer.
bool buildUploadArchives(const UploadContent& content, const std::string& projectFile, std::string& jsonArchive,
                         std::string& resourceArchive);

// Message 39's body: the stream's 0, the user header, the identity with its low four bits
// cleared, the project name, the status list and the two archives.
std::string webUploadBody(uint64_t projectId, const std::string& projectName, const std::string& statusList,
                          const std::string& jsonArchive, const std::string& resourceArchive);

// An identifier that can stand in a web address as it is: A-Z a-z 0-9 - . _ ~, not empty.
bool isUrlSafeIdentifier(const std::string& text);

// The steps the program around the upload provides.
struct ProjectUploadHooks {
    // The save question; false: the user declined.
    std::function<bool()> confirm;
    // Saves the project; the saved file's path, empty when not saved (cancelled or failed).
    std::function<std::string()> save;
    // The package's contents of the building.
    std::function<UploadContent(BuildingRecord&)> content;
    boost::asio::io_context* context = nullptr;
    std::string host;
    std::string port;
};

// The packed web model kept beside the saved project when it cannot be sent: the folder
// "<project name>_WebBim" next to the project file holding "building.zip" (the scene document)
// and "resource.zip". Each file is written to a temporary name and renamed; false when either
// could not be written.
bool keepUploadArchives(const std::string& projectFile, const std::string& jsonArchive,
                        const std::string& resourceArchive, std::vector<std::string>& written);

// The console line after the failure line: the reason and the files left on disk; empty when
// the options carry no reason.
std::string webUploadFailureDetail(const ExportDxfParm& parm);

// 1 declined, 0 uploaded (parm->webModelId set), -5 any failure: the uploaded mark, unless the
// project carried it before, is then taken back and the project saved again. A failure sets
// parm->webUploadProblem; once the project is saved its file, and once packed the archives kept
// by keepUploadArchives, are listed in parm->webUploadLocalFiles. Without a server address
// nothing is sent.
int uploadProjectPackage(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, const ProjectUploadHooks& hooks);

}  // namespace zel
