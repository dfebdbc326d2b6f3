// The requests of the production platform dialog. Two go to the program's online server over one
// session exchange each (message 37 binds the account to a platform company, message 38 hands out
// the platform ticket); two go to the platform itself as JSON posts carrying that ticket in their
// URL (the project search and the upload of the slab panels' component list in batches).
//
// Each request blocks its calling thread. The exchanges and posts (fetchPlatformTicket,
// exchangePlatformBinding, findPlatformProject, postSlabComponentBatches) read nothing of the
// model or the settings and may run on a worker; what reads the model (the upload's records) or
// changes the account (the bound company) belongs to the application thread. Nothing here logs a
// ticket, a password or a request body.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "statistics/SlabSpuRecord.h"

namespace boost::asio {
class io_context;
}

namespace zel {

class ComponentNumbering;
class FloorLayer;

inline constexpr uint32_t kBindCompanyMessage = 37;
inline constexpr uint32_t kPlatformTicketMessage = 38;
inline constexpr const char* kProjectListPath = "/request/pro/Project/getList/?ticket=";
inline constexpr const char* kAddSpusPath = "/request/pro/Project/addSpus/?ticket=";
// Setting (user, else global) that holds the platform's base address; no address is built in.
inline constexpr const char* kPlatformAddressKey = "NubraPlatformAddress";
inline constexpr int kSpuBatchSize = 50;

// The platform's base address without a trailing "/"; empty when none is set.
std::string platformBaseAddress();
// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ (URL-safe texts stay as they are).
std::string percentEncode(const std::string& text);
// base + path + the percent-encoded ticket.
std::string platformUrl(const std::string& base, const char* path, const std::string& ticket);

// Where the online server is and the context its sessions run on.
struct OnlineEndpoint {
    boost::asio::io_context* context = nullptr;
    std::string host;
    std::string port;
};

// Ticket results.
enum TicketResult : int {
    kTicketRefused = 0,      // not an accepted reply to message 38
    kTicketNoConnection = 1,
    kTicketEmpty = 2,
    kTicketMalformed = 3,
    kTicketReceived = 6,
};
// Asks the online server for a platform ticket for the account's bound company.
int fetchPlatformTicket(const OnlineEndpoint& endpoint, std::string& ticket);

// Binding results.
enum BindResult : int {
    kBindRefused = 0,
    kBindDone = 1,
    kBindWrongAccount = -1,  // name or password differ from the signed-in account
    kBindIdsDiffer = -3,
    kBindNoCompanyId = -4,   // the company id box is empty
    kBindMalformed = -10,
    kBindNoConnection = 404,
};
struct BindInput {
    std::string userName;  // as typed; compared lower-cased
    std::string password;
    std::string companyId;
    std::string companyIdAgain;
};
// Checks the typed account and ids (before connecting), then sends message 37; on an accepted
// reply stores the company id the server returns as the account's bound company.
int bindPlatformCompany(const OnlineEndpoint& endpoint, const BindInput& input);
// The checks of bindPlatformCompany alone (application thread): 0 when the input may go out,
// else the refusal (kBindWrongAccount, kBindIdsDiffer, kBindNoCompanyId).
int bindInputRefusal(const BindInput& input);
// Message 37 alone (any thread): kBindDone with the company id the server bound in `bound`
// (stored nowhere), else kBindNoConnection, kBindRefused or kBindMalformed.
int exchangePlatformBinding(const OnlineEndpoint& endpoint, const std::string& companyId, std::string& bound);

// The post the platform requests go through (postJson's form, with the HTTP status).
using PlatformPost = std::function<int(const std::string& url, const std::string& body, std::string& reply, long* status)>;
// postJson; with a cancel flag, a post that runs when it is set ends with kPostCancelled.
PlatformPost defaultPlatformPost(const std::atomic<bool>* cancel = nullptr);

// Searches the project by name or number: found when the reply's first project has that code,
// or else that name, and a non-empty id; projectId is then that id. An empty keyword finds nothing
// and posts nothing. The flattened reply is left in reply. A reply refused by its own result code
// finds nothing either. failure, when given, receives the user's text of a search that failed for
// another reason than no such project (no connection, no answer in time, a refusal), else empty.
bool findPlatformProject(const std::string& base, const std::string& ticket, const std::string& keyword,
                         std::string& projectId, std::map<std::string, std::string>& reply,
                         const PlatformPost& post = defaultPlatformPost(), std::string* failure = nullptr);

// Upload results.
enum UploadResult : int {
    kUploadNoFloors = 4,
    kUploadFailed = 5,  // a batch was not accepted; the upload stopped there
    kUploadDone = 6,
};
struct SpuUploadOptions {
    std::string url;        // the add-spus URL with the ticket
    std::string projectId;
    std::string building;   // the building number text
    bool grouped = false;   // one record per group of identical panels
    SpuHoleOptions holes;
    int tolerance = 0;      // identity tolerance of the grouping
    int batchSize = kSpuBatchSize;
};
struct SpuUploadReport {
    int recordsAccepted = 0;
    int batchesAccepted = 0;
    int failedBatch = 0;   // 1-based number of the batch that failed, 0 when none
    int postResult = 0;    // postJson's result of that batch
    long httpStatus = 0;   // its HTTP status
    std::string platformCode;  // the result code of its answer when that refused it
};
// Posts the slab panels' records of the floors (the numbering holds their panels, type flag
// 0x100000): per floor its groups of panels identical by plan extents, per storey of the floor
// (from its own start storey, stepping over storey 0) one record per group or per panel. A batch
// is posted whenever batchSize records are pending and once for the rest; a batch whose post
// fails, whose status is not 2xx or whose answer's result code is not a success stops the upload.
int uploadSlabComponents(ComponentNumbering& numbering, const std::vector<FloorLayer*>& floors,
                         const SpuUploadOptions& options, SpuUploadReport& report,
                         const PlatformPost& post = defaultPlatformPost());
// The upload in its two halves: the batches' bodies made from the model (application thread;
// kUploadNoFloors in `result` without floors, else kUploadDone), then posted in order to the
// add-spus URL (any thread), stopping at the first batch not taken, as uploadSlabComponents does.
// progress, when given, hears after each batch taken how many are taken of how many.
struct SpuBatch {
    std::string body;
    int records = 0;
};
std::vector<SpuBatch> prepareSlabComponentBatches(ComponentNumbering& numbering, const std::vector<FloorLayer*>& floors,
                                                  const SpuUploadOptions& options, int& result);
int postSlabComponentBatches(const std::vector<SpuBatch>& batches, const std::string& url, SpuUploadReport& report,
                             const PlatformPost& post = defaultPlatformPost(),
                             const std::function<void(int taken, int total)>& progress = nullptr);
// The dialog's text of a failed upload, naming what the platform took.
std::string uploadFailureText(const SpuUploadReport& report);

// The storeys of a floor layer in order: storeyCount numbers from its start storey, 0 skipped.
std::vector<int32_t> floorStoreys(const FloorLayer& floor);

}  // namespace zel
