// What a bank holds, for `sprite16 info`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/bank_file.h"

namespace commands {

struct BankSummary {
  std::vector<int> emptySprites;  // sprites whose every pixel is index 0
  std::array<uint32_t, 256> pixelsOfColour{};
  int coloursUsed = 0;
  int mostUsedColour = 0;  // the lowest of the most used
};

BankSummary SummarizeBank(const BankFile& bank);

// The report of one bank as lines of text, and as a JSON object.
std::string BankReportText(const std::string& name, const BankFile& bank, const BankSummary& summary);
std::string BankReportJson(const std::string& name, const BankFile& bank, const BankSummary& summary);

}  // namespace commands
