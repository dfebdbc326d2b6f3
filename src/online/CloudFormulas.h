// The download of the user's cloud formula stores at start-up (message 34): the reply's blocks,
// each with the store it belongs to, are handed over for loading on the application thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace zel {

inline constexpr uint32_t kFormulaDownloadMessage = 34;
inline constexpr uint32_t kFormulaUploadMessage = 33;

// A store block and the store it goes to (0, 1 or 2).
using FormulaBlock = std::pair<int, std::string>;

// The store of an owner code: 0 or more -> 0, -1 -> 1, -2 -> 2, anything else -> -1 (skipped).
int formulaStoreOfOwner(int32_t owner);

// Reads a reply body (flag, count, then count pairs of owner code and block). A damaged body ends
// the reading: the blocks read before it are kept. Blocks of unknown owners are skipped.
std::vector<FormulaBlock> readFormulaDownloadReply(const std::string& body);

// The work of the start-up download (worker thread): connects, sends message 34 with the user
// header and reads the reply. Nothing when there is no connection or the reply is refused.
std::vector<FormulaBlock> downloadCloudFormulas(boost::asio::io_context& context, const std::string& host,
                                                const std::string& port);

// Sends message 33 (the user header, then the store blob as bytes) and waits for the reply. True
// only for a success reply to message 33; false without a connection, on refusal or silence.
bool uploadCloudFormulas(boost::asio::io_context& context, const std::string& host, const std::string& port,
                         const std::string& storeBlob);

}  // namespace zel
