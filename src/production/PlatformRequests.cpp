#include "production/PlatformRequests.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "foundation/Settings.h"
#include "online/HttpJsonClient.h"
#include "online/PlatformRequest.h"
#include "online/session.h"
#include "slab/subPlate.h"
#include "statistics/SlabWorkbookRows.h"

namespace zel {

namespace {

constexpr uint32_t kSlabPanelFlag = 0x100000;
// Only the first identity criterion: the list that holds the panel's plan extents.
constexpr uint32_t kPlanExtentsOnly = 0x1;

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// One exchange with the online server; the reply, or nothing received (id 0) when sending failed.
// False when no connection was made.
bool exchange(const OnlineEndpoint& endpoint, uint32_t message, const std::string* companyId, Reply& reply)
{
    if (!endpoint.context)
        return false;
    auto s = makeSession(*endpoint.context);
    if (!s->connect(endpoint.host, endpoint.port))
        return false;
    // The stream's own leading 0, the user header, then the message's fields.
    ArchiveWriter w;
    writeUserHeader(w);
    if (companyId)
        w.writeString(*companyId);
    const std::string body = w.takeBytes();
    if (s->sendMessage(message, body))
        reply = s->receiveReply();
    s->close();
    return true;
}

// A reply to that message number with both the reply and the accepted bit.
bool acceptedReply(const Reply& reply, uint32_t message)
{
    return reply.succeeded(message);
}

}  // namespace

std::string platformBaseAddress()
{
    std::string base = getSettingValue(currentUserName(), kPlatformAddressKey);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::string percentEncode(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string platformUrl(const std::string& base, const char* path, const std::string& ticket)
{
    return base + path + percentEncode(ticket);
}

int fetchPlatformTicket(const OnlineEndpoint& endpoint, std::string& ticket)
{
    ticket.clear();
    Reply reply;
    if (!exchange(endpoint, kPlatformTicketMessage, nullptr, reply))
        return kTicketNoConnection;
    if (!acceptedReply(reply, kPlatformTicketMessage))
        return kTicketRefused;
    Loader l(reply.body);
    bool flag = false;
    std::string received;
    if (!l.readBool(flag) || !l.readString(received))
        return kTicketMalformed;
    if (received.empty())
        return kTicketEmpty;
    ticket = std::move(received);
    return kTicketReceived;
}

int bindInputRefusal(const BindInput& input)
{
    if (lowerAscii(input.userName) != currentUserName() || input.password != accountPassword())
        return kBindWrongAccount;
    if (input.companyId != input.companyIdAgain)
        return kBindIdsDiffer;
    if (input.companyId.empty())
        return kBindNoCompanyId;
    return 0;
}

int exchangePlatformBinding(const OnlineEndpoint& endpoint, const std::string& companyId, std::string& bound)
{
    bound.clear();
    Reply reply;
    if (!exchange(endpoint, kBindCompanyMessage, &companyId, reply))
        return kBindNoConnection;
    if (!acceptedReply(reply, kBindCompanyMessage))
        return kBindRefused;
    Loader l(reply.body);
    bool flag = false;
    std::string received;
    if (!l.readBool(flag) || !l.readString(received) || received.empty())
        return kBindMalformed;
    bound = std::move(received);
    return kBindDone;
}

int bindPlatformCompany(const OnlineEndpoint& endpoint, const BindInput& input)
{
    // Everything the user typed is judged before anything goes out.
    if (const int refusal = bindInputRefusal(input))
        return refusal;
    std::string bound;
    const int result = exchangePlatformBinding(endpoint, input.companyId, bound);
    if (result == kBindDone)
        setBoundCompanyId(bound);
    return result;
}

PlatformPost defaultPlatformPost(const std::atomic<bool>* cancel)
{
    return [cancel](const std::string& url, const std::string& body, std::string& reply, long* status) {
        return postJson(url, body, reply, status, cancel);
    };
}

namespace {

// The user's text of a post that did not reach an answer.
std::string postFailureText(int result)
{
    return result == kPostTimedOut ? "平台无应答（已超时）" : "连接平台失败（" + std::to_string(result) + "）";
}

}  // namespace

bool findPlatformProject(const std::string& base, const std::string& ticket, const std::string& keyword,
                         std::string& projectId, std::map<std::string, std::string>& reply, const PlatformPost& post,
                         std::string* failure)
{
    reply.clear();
    if (failure)
        failure->clear();
    if (keyword.empty())
        return false;
    PlatformRequest request(2);
    request.setDefaults();
    request.values["keyword"] = keyword;
    std::string answer;
    long status = 0;
    const int result = post(platformUrl(base, kProjectListPath, ticket), request.toStyledText(), answer, &status);
    if (result != kPostDone) {
        if (failure)
            *failure = postFailureText(result);
        return false;
    }
    if (status < 200 || status >= 300) {
        if (failure)
            *failure = "平台拒绝了请求（HTTP " + std::to_string(status) + "）";
        return false;
    }
    std::set<std::string> broken;
    readPlatformReply(reply, answer, &broken);
    if (!platformReplySucceeded(reply)) {
        if (failure)
            *failure = "平台拒绝了请求（代码 " + reply["code"] + "）";
        return false;
    }
    // The id goes back to the platform with every upload: one whose bytes were not text would
    // name another project (its broken bytes replaced), so such a reply is a malformed one.
    if (broken.count("data0/id") != 0) {
        if (failure)
            *failure = "服务器异常";
        return false;
    }
    const std::string& id = reply["data0/id"];
    if (id.empty())
        return false;
    if (keyword != reply["data0/code"] && keyword != reply["data0/name"])
        return false;
    projectId = id;
    return true;
}

std::vector<int32_t> floorStoreys(const FloorLayer& floor)
{
    std::vector<int32_t> storeys;
    int32_t storey = floor.startFloorNumber();
    for (int32_t i = 0; i < std::max<int32_t>(floor.storeyCount, 0); ++i) {
        if (storey == 0)
            storey = 1;
        storeys.push_back(storey);
        ++storey;
    }
    return storeys;
}

std::vector<SpuBatch> prepareSlabComponentBatches(ComponentNumbering& numbering, const std::vector<FloorLayer*>& floors,
                                                  const SpuUploadOptions& options, int& result)
{
    std::vector<SpuBatch> batches;
    result = kUploadNoFloors;
    if (floors.empty())
        return batches;
    result = kUploadDone;
    const size_t batchSize = size_t(std::max(options.batchSize, 1));
    std::vector<JsonRecord> pending;
    const auto close = [&] {
        PlatformRequest request(1);
        request.setDefaults();
        request.values["projectId"] = options.projectId;
        request.setList("spuList", pending);
        batches.push_back({request.toStyledText(), int(pending.size())});
        pending.clear();
    };
    for (FloorLayer* floor : floors) {
        if (!floor)
            continue;
        ComponentGroups groups =
            groupIdenticalComponents(numbering, kPlanExtentsOnly, numberingFloorBit(floor->floorId), options.tolerance);
        sortPanelGroups(numbering, groups);
        for (int32_t storey : floorStoreys(*floor)) {
            for (const auto& group : groups) {
                if (group.empty())
                    continue;
                for (size_t member = 0; member < (options.grouped ? 1 : group.size()); ++member) {
                    auto* panel = dynamic_cast<subPlate*>(numberingRecordObject(numbering, group[member]));
                    if (!panel)
                        continue;
                    JsonRecord record;
                    makeSlabSpuRecord(*panel, record, numbering, group, storey, options.building, options.grouped,
                                      options.holes);
                    pending.push_back(std::move(record));
                    if (pending.size() >= batchSize)
                        close();
                }
            }
        }
    }
    if (!pending.empty())
        close();
    return batches;
}

int postSlabComponentBatches(const std::vector<SpuBatch>& batches, const std::string& url, SpuUploadReport& report,
                             const PlatformPost& post, const std::function<void(int taken, int total)>& progress)
{
    report = SpuUploadReport{};
    for (const SpuBatch& batch : batches) {
        std::string answer;
        long status = 0;
        const int result = post(url, batch.body, answer, &status);
        std::map<std::string, std::string> reply;
        if (result == kPostDone)
            readPlatformReply(reply, answer);
        if (result != kPostDone || status < 200 || status >= 300 || !platformReplySucceeded(reply)) {
            report.failedBatch = report.batchesAccepted + 1;
            report.postResult = result;
            report.httpStatus = status;
            if (result == kPostDone && status >= 200 && status < 300)
                report.platformCode = reply["code"];  // taken by HTTP, refused by the platform
            return kUploadFailed;
        }
        report.recordsAccepted += batch.records;
        ++report.batchesAccepted;
        if (progress)
            progress(report.batchesAccepted, int(batches.size()));
    }
    return kUploadDone;
}

int uploadSlabComponents(ComponentNumbering& numbering, const std::vector<FloorLayer*>& floors,
                         const SpuUploadOptions& options, SpuUploadReport& report, const PlatformPost& post)
{
    report = SpuUploadReport{};
    int prepared = kUploadDone;
    const std::vector<SpuBatch> batches = prepareSlabComponentBatches(numbering, floors, options, prepared);
    if (prepared != kUploadDone)
        return prepared;
    return postSlabComponentBatches(batches, options.url, report, post);
}

std::string uploadFailureText(const SpuUploadReport& report)
{
    std::string text = "导出失败：第" + std::to_string(report.failedBatch) + "批构件未被平台接收";
    if (!report.platformCode.empty())
        text += "（平台返回代码 " + report.platformCode + "）";
    else if (report.httpStatus)
        text += "（HTTP " + std::to_string(report.httpStatus) + "）";
    else if (report.postResult == kPostTimedOut)
        text += "（平台无应答，已超时）";
    else
        text += "（连接错误 " + std::to_string(report.postResult) + "）";
    text += "，平台已接收" + std::to_string(report.recordsAccepted) + "条构件记录";
    return text;
}

}  // namespace zel
