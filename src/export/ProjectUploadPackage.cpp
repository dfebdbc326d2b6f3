/*
 * Packs the open project into two in-memory ZIP archives and sends them to the server as one
 * message. uploadProjectPackage drives the work: it marks and saves the project, collects the
 * content through a hook, packs it, forms the body and waits for the reply. The save must come
 * before the packing, because the project file is read from disk while its archive is being
 * closed. The identity mark lives in the shared ObjectManager, so failures after it is set go
 * through two lambdas that put it back and record the reason in parm.
 */
#include "export/ProjectUploadPackage.h"

#include <zip.h>

#include <flatbuffers/flatbuffers.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "dxf/ExportDxfParm.h"
#include "export/BuildingRecordWriter.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "foundation/Settings.h"
#include "foundation/Loader.h"
#include "model/ObjectManager.h"
#include "online/session.h"

namespace zel {

namespace {

constexpr size_t kSmallestArchive = 101;

// Reads the bytes of a closed in-memory source.
bool readSource(zip_source_t* source, std::string& out)
{
    out.clear();
    if (zip_source_open(source) < 0)
        return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_source_read(source, buffer, sizeof buffer);
        // On a read error the bytes read so far stay in out, so the caller must go by the result
        // and not by the size.
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, size_t(n));
    }
    zip_source_close(source);
    return ok;
}

}  // namespace

std::string projectInfoTable(const ProjectInfoValues& values)
{
    // AddElement takes a vtable offset, which is 4 plus twice the slot: slot 0 is 4 and slot 5 is
    // 14. A value equal to the last argument is not stored, so barWeightsIncluded false leaves
    // slot 5 out and a reader falls back to 0.
    flatbuffers::FlatBufferBuilder builder(1024);
    const flatbuffers::uoffset_t start = builder.StartTable();
    // Slots 5 down to 0, zeros left out (defaults not forced).
    builder.AddElement<int32_t>(14, values.barWeightsIncluded ? 1 : 0, 0);
    builder.AddElement<float>(12, values.lightConcreteUnitWeight, 0.0f);
    builder.AddElement<float>(10, values.concreteUnitWeight, 0.0f);
    builder.AddElement<float>(8, values.steelUnitWeight, 0.0f);
    builder.AddElement<float>(6, values.rebarCorrection, 0.0f);
    builder.AddElement<int32_t>(4, 1, 0);
    builder.EndTable(start);
    // The builder fills its buffer from the back, so the current pointer is the first byte. The
    // bytes are copied because the buffer goes with the builder.
    return std::string(reinterpret_cast<const char*>(builder.GetCurrentBufferPointer()), builder.GetSize());
}

bool packArchive(const std::vector<PackageEntry>& entries, std::string& archive)
{
    archive.clear();
    zip_error_t error;
    zip_error_init(&error);
    // An empty growing buffer: no capacity is fixed beforehand.
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!source)
        return false;
    zip_error_init(&error);
    zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!zip) {
        // The archive takes the source over only when opening succeeds, so here it is still ours
        // to free.
        zip_source_free(source);
        return false;
    }
    // The archive's bytes are read back after closing.
    zip_source_keep(source);
    // From here the source has two references: the archive's, dropped by zip_close or zip_discard,
    // and the one kept above, dropped by zip_source_free on each way out.
    bool ok = true;
    for (const PackageEntry& e : entries) {
        // The closing 0 of the buffer call means libzip does not free the bytes. It does not copy
        // them either and reads them in zip_close, so the entries must stay alive and unchanged
        // until then.
        zip_source_t* data = e.filePath.empty()
                                 ? zip_source_buffer(zip, e.bytes.empty() ? "" : e.bytes.data(), e.bytes.size(), 0)
                                 : zip_source_file(zip, e.filePath.c_str(), 0, -1);
        if (!data) {
            ok = false;
            break;
        }
        // A later entry of the same name replaces the earlier one instead of failing. Once added,
        // data belongs to the archive, which is why only a failed add frees it.
        const zip_int64_t index = zip_file_add(zip, e.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(data);
            ok = false;
            break;
        }
        // Level 6, zlib's default: libzip would take the slowest level otherwise.
        if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) < 0) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        zip_discard(zip);
        zip_source_free(source);
        return false;
    }
    // A file that cannot be read shows only here.
    if (zip_close(zip) < 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(zip);
        zip_source_free(source);
        return false;
    }
    ok = readSource(source, archive);
    zip_source_free(source);
    return ok;
}

void addBuildingFile(UploadContent& content, BuildingRecord& building)
{
    BuildingRecordSet records;
    std::vector<PictureEntry> pictures;
    writeBuildingRecords(building, records, pictures);
    // The pictures go behind images already in the content, and their position becomes their file
    // name: after two existing images the first picture is packed as 10000002.png.
    for (const PictureEntry& picture : pictures)
        content.images.emplace_back(picture.bytes.begin(), picture.bytes.end());
    using Kind = BuildingRecordSet::Kind;
    for (const Kind kind : {Kind::kSlabPanels, Kind::kWalls, Kind::kStairs, Kind::kBeams, Kind::kColumns}) {
        const auto& list = records.kinds[size_t(kind)];
        // The bytes are copied into strings, since records ends with this function.
        for (size_t i = 0; i < list.names.size(); ++i)
            content.buffers.emplace_back(
                list.names[i], std::string(reinterpret_cast<const char*>(records.data(kind, i)), records.size(kind, i)));
    }
}

bool buildUploadArchives(const UploadContent& content, const std::string& projectFile, std::string& jsonArchive,
                         std::string& resourceArchive)
{
    jsonArchive.clear();
    resourceArchive.clear();
    if (!packArchive({{"building.json", content.sceneJson + "\n", {}}}, jsonArchive))
        return false;
    std::vector<PackageEntry> entries;
    for (size_t i = 0; i < content.images.size(); ++i)
        entries.push_back({std::to_string(10000000 + i) + ".png", content.images[i], {}});
    for (const auto& [shape, png] : content.shapeImages)
        entries.push_back({std::to_string(shape) + ".png", png, {}});
    for (const auto& [name, bytes] : content.buffers)
        entries.push_back({name + ".minfo", bytes, {}});
    entries.push_back({"projectInfo.minfo", projectInfoTable(content.info), {}});
    // Only the path is passed on, so the file must be complete on disk before this call and must
    // not change until packArchive returns.
    entries.push_back({"00model.kvtx", {}, projectFile});
    if (!packArchive(entries, resourceArchive))
        return false;
    return jsonArchive.size() >= kSmallestArchive && resourceArchive.size() >= kSmallestArchive;
}

std::string webUploadBody(uint64_t projectId, const std::string& projectName, const std::string& statusList,
                          const std::string& jsonArchive, const std::string& resourceArchive)
{
    ArchiveWriter w;  // the stream's leading 0
    writeUserHeader(w);
    // Clearing the low four bits also removes kUploadedMark, so the server sees the same identity
    // with or without it: 0x1238 and 0x1230 are both sent as 0x1230.
    w.writeVarint(int64_t(projectId & ~uint64_t(0xF)));
    w.writeString(projectName);
    w.writeString(statusList);
    w.writeString(jsonArchive);
    w.writeString(resourceArchive);
    return w.takeBytes();
}

bool isUrlSafeIdentifier(const std::string& text)
{
    if (text.empty())
        return false;
    // The bytes are taken as unsigned because isalnum is undefined for negative values, which a
    // signed char gives from 0x80 up.
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~')
            return false;
    return true;
}

namespace {

// The target is replaced only by a completely written file: a failed write or rename removes the
// ".tmp" file and leaves an older target as it was.
bool writeThroughTemporary(const std::filesystem::path& target, const std::string& bytes)
{
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    {
        // The block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

bool keepUploadArchives(const std::string& projectFile, const std::string& jsonArchive,
                        const std::string& resourceArchive, std::vector<std::string>& written)
{
    const std::filesystem::path project(projectFile);
    // For "/work/tower.kvtx" the folder is "/work/tower_WebBim".
    std::filesystem::path folder = project.parent_path() / (project.stem().string() + "_WebBim");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested, not the result, because create_directories also returns false for
    // a folder that already exists.
    if (ec)
        return false;
    bool all = true;
    for (const auto& [name, bytes] : {std::pair<const char*, const std::string*>{"building.zip", &jsonArchive},
                                      {"resource.zip", &resourceArchive}}) {
        const std::filesystem::path target = folder / name;
        // One failed file does not stop the other: written gets the path of whichever succeeded,
        // even when the result is false.
        if (writeThroughTemporary(target, *bytes))
            written.push_back(target.string());
        else
            all = false;
    }
    return all;
}

std::string webUploadFailureDetail(const ExportDxfParm& parm)
{
    if (parm.webUploadProblem.empty())
        return {};
    std::string text = parm.webUploadProblem;
    if (!parm.webUploadLocalFiles.empty()) {
        text += " 已保存在本机：";
        for (size_t i = 0; i < parm.webUploadLocalFiles.size(); ++i)
            text += (i ? "、" : "") + parm.webUploadLocalFiles[i];
    }
    return text;
}

int uploadProjectPackage(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, const ProjectUploadHooks& hooks)
{
    if (!parm)
        return -5;
    parm->webUploadProblem.clear();
    parm->webUploadLocalFiles.clear();
    // Asked before anything of the project is touched, so declining leaves identity and status
    // list alone and no problem text.
    if (hooks.confirm && !hooks.confirm())
        return 1;
    parm->statusList = kProductionStatusList;
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects) {
        parm->webUploadProblem = "没有打开的项目。";
        return -5;
    }
    objects->assignUniqueIds();
    // Remembered so that a failed upload does not take the mark from a project that carried it
    // before. An identity of 0 is never marked.
    const bool markedBefore = (objects->projectId & kUploadedMark) != 0;
    if (objects->projectId != 0)
        objects->projectId |= kUploadedMark;
    // The mark goes back when the upload fails, and the project is saved without it again.
    auto fail = [&](bool saved, std::string why) {
        // saved tells whether a project file with the mark was written. Only then is a second save
        // needed to get the mark off the disk again.
        parm->webUploadProblem = std::move(why);
        if (!markedBefore) {
            objects->projectId &= ~kUploadedMark;
            if (saved && hooks.save)
                hooks.save();
        }
        return -5;
    };
    // The mark is set before this save, so the packed project file carries it.
    const std::string projectFile = hooks.save ? hooks.save() : std::string();
    if (projectFile.empty())
        return fail(false, "项目没有保存，未上传。");
    parm->webUploadLocalFiles.push_back(projectFile);

    UploadContent content = hooks.content ? hooks.content(building) : UploadContent{};
    std::string jsonArchive, resourceArchive;
    if (!buildUploadArchives(content, projectFile, jsonArchive, resourceArchive))
        return fail(true, "网页模型数据打包失败（项目文件无法读取或模型为空）。");
    const std::string body = webUploadBody(objects->projectId, objects->exportText, parm->statusList, jsonArchive,
                                           resourceArchive);
    // The packed model stays beside the project whenever it does not reach the server.
    auto failKeepingArchives = [&](std::string why) {
        // Failing to keep the archives only lengthens the message; the upload's own reason stays
        // in front.
        if (!keepUploadArchives(projectFile, jsonArchive, resourceArchive, parm->webUploadLocalFiles))
            why += " 网页模型数据无法写入项目所在的文件夹。";
        return fail(true, std::move(why));
    };
    // The address is tested only after packing, so even without a server the user gets the
    // archives beside the project.
    if (hooks.host.empty())
        return failKeepingArchives("未设置服务器地址：请在设置文件 " + settingsFilePath() + " 的 [CommonSeting] 中填写 " +
                                   std::string(kServerAddressKey) + "（服务器地址），重新启动程序后再上传。");
    if (!hooks.context)
        return failKeepingArchives("网络未就绪，未上传。");
    auto s = makeSession(*hooks.context);
    if (!s->connect(hooks.host, hooks.port))
        return failKeepingArchives("无法连接服务器 " + hooks.host + ":" + hooks.port + "。");
    Reply reply;
    // If sending fails, reply keeps its initial state and goes through the same check as a
    // received one, after the session is closed.
    if (s->sendMessage(kWebModelUploadMessage, body))
        reply = s->receiveReply();
    s->close();
    if (!reply.succeeded(kWebModelUploadMessage))
        return failKeepingArchives("服务器 " + hooks.host + ":" + hooks.port + " 没有接受上传。");
    Loader l(reply.body);
    bool flag = false;
    std::string id;
    // The flag stands before the identifier in the reply and is read to get past it. The
    // identifier is checked before it is stored in parm.
    if (!l.readBool(flag) || !l.readString(id) || !isUrlSafeIdentifier(id))
        return failKeepingArchives("服务器的回复无法识别。");
    parm->webModelId = id;
    // The list serves the failure text, so a successful upload empties it.
    parm->webUploadLocalFiles.clear();
    return 0;
}

}  // namespace zel
