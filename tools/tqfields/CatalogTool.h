// Helpers shared by the catalog commands of tqfields: words, the data folder,
// and the explanation of a catalog file that does not load.
#pragma once

#include <string>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/formats/WordMaps.h>
#include <tqhost/xml/XmlTree.h>
#include "Command.h"
#include "Text.h"

namespace TqTool {

// The word of a value type ("Double"), or the number when no word has it.
std::string valueTypeWord(int value);

// The words of a bit set ("Distance,Area"); `none` when no bit is set.
template <std::size_t N>
std::string bitWords(const TqWordMapEntry (&map)[N], int bits, const char* none) {
  std::string words;
  int rest = bits;
  for (const TqWordMapEntry& entry : map) {
    if (entry.value == 0 || (bits & entry.value) != entry.value) continue;
    if (!words.empty()) words += ",";
    words += utf8(entry.word);
    rest &= ~entry.value;
  }
  if (rest) words.append(words.empty() ? "" : ",").append(std::to_string(rest));
  return words.empty() ? none : words;
}

// The words of a map, for a message that lists what is accepted: "General, Long, Double, ...".
template <std::size_t N>
std::string wordList(const TqWordMapEntry (&map)[N]) {
  std::string words;
  for (const TqWordMapEntry& entry : map) words += (words.empty() ? "" : ", ") + utf8(entry.word);
  return words;
}

// The base folder of the options, or the data installed with the program.
std::string baseFolder(const GlobalOptions& options);
// The folder of the data that came with the program (../share/tqfields beside
// its bin folder, installed or in the build tree); empty when there is none.
std::string installedDataFolder();

// Why a file cannot be parsed, in words: the parser's own, with what was
// being done where the system gave the reason ("cannot open the file: No such
// file or directory").
std::string parseFailureText(const TqXmlParseResult& result);

// Says on standard error why a catalog file did not load into `catalog`, from
// the outcome that the load kept (the file is not parsed again): the cause as
// the parser found it, with the line and column where it stopped, or out of
// memory. Returns the exit status 1.
int explainLoadFailure(const std::string& file, const CTqFdUiFieldCatalog& catalog);

}  // namespace TqTool
