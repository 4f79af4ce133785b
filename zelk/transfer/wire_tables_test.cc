// The tables the JavaScript decoder (zelk/js/decode.js) keeps of the wire
// format: record sizes and field offsets (the print result's header too),
// scope kinds, symbol flags, reference meanings and record kinds, as this
// build has them. With ZELK_WIRE_TABLES set to a path, they are written
// there as JSON for the decoder's test to compare with its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelk/analyzer/analyzer.h"
#include "zelk/printer/printer.h"
#include "zelk/transfer/print_result.h"
#include "zelk/transfer/transfer_format.h"

namespace zelk {
namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Builds a flat JSON object from name and number pairs. Names go in without escaping, so they must
// be plain identifiers.
std::string object(const Entries& entries) {
  std::string out = "{";
  for (const auto& [name, value] : entries) {
    // A size above 1 means an entry follows the "{", so a separator is needed.
    if (out.size() > 1) out += ", ";
    out += "\"" + name + "\": " + std::to_string(value);
  }
  return out + "}";
}

// The print result's header has no struct: its layout is read off a result
// written with counts that differ, and its size is where the code begins.
std::string printHeader() {
  // The code, mappings and diagnostic counts are 5, 7 and 3. Because they differ, each header
  // field can be found by its value.
  const Diagnostic diagnostics[3] = {};
  Tree tree;
  PrintOutput out;
  out.code = "code.";
  out.mappings = "AAAA;AA";
  out.diagnostics = diagnostics;
  out.diagnostic_count = 3;
  std::vector<uint8_t> result(printResultSize(tree, out));
  // This fills a buffer sized by printResultSize, so the layout read below is what the writer
  // actually produces.
  writePrintResult(result.data(), tree, out, nullptr);
  // The header ends where the code text begins. If the text is missing, npos narrowed to 32 bits
  // is 0xFFFFFFFF, and the next check fails.
  const uint32_t bytes = static_cast<uint32_t>(
      std::string_view(reinterpret_cast<const char*>(result.data()), result.size()).find(out.code));
  EXPECT_LT(bytes, result.size());
  auto offsetOf = [&](uint32_t count) {
    // This scans the header in 4-byte steps and takes the first word equal to the count. The
    // header layout is therefore found from the written bytes, not from a struct.
    for (uint32_t at = 0; at + 4 <= bytes; at += 4) {
      uint32_t value;
      std::memcpy(&value, result.data() + at, 4);
      if (value == count) return at;
    }
    ADD_FAILURE() << "no header field holds " << count;
    // If no word matches, an out-of-range offset is returned so the JSON still forms, while the
    // failure above reports the problem.
    return uint32_t{0xFFFFFFFF};
  };
  return "{\"bytes\": " + std::to_string(bytes) + ", \"fields\": " +
         object({{"code_bytes", offsetOf(static_cast<uint32_t>(out.code.size()))},
                 {"mappings_bytes", offsetOf(static_cast<uint32_t>(out.mappings.size()))},
                 {"diagnostic_count", offsetOf(out.diagnostic_count)}}) +
         "}";
}

// Stringizes the member name and pairs it with its byte offset. For example, FIELD(TransferNode,
// kind) gives {"kind", offset}.
#define FIELD(Record, name) {#name, static_cast<uint32_t>(offsetof(Record, name))}
// Produces a key and a JSON string holding the struct's sizeof and its field offsets. This lets
// the decoder check both the stride and the fields.
#define RECORD(key, Record, ...) \
  {key, "{\"bytes\": " + std::to_string(sizeof(Record)) + ", \"fields\": " + object({__VA_ARGS__}) + "}"}

// Each entry maps a record name to its layout JSON. The print header comes last, and its layout is
// computed by running the writer.
std::vector<std::pair<std::string, std::string>> layouts() {
  return {
      RECORD("header", TransferHeader, FIELD(TransferHeader, node_count), FIELD(TransferHeader, extra_count),
             FIELD(TransferHeader, string_bytes), FIELD(TransferHeader, utf16_length),
             FIELD(TransferHeader, comment_count), FIELD(TransferHeader, token_count),
             FIELD(TransferHeader, diagnostic_count), FIELD(TransferHeader, root), FIELD(TransferHeader, flags)),
      RECORD("node", TransferNode, FIELD(TransferNode, kind), FIELD(TransferNode, flags), FIELD(TransferNode, words),
             FIELD(TransferNode, start), FIELD(TransferNode, end)),
      RECORD("comment", TransferComment, FIELD(TransferComment, flags), FIELD(TransferComment, node),
             FIELD(TransferComment, text_start), FIELD(TransferComment, text_end), FIELD(TransferComment, start),
             FIELD(TransferComment, end)),
      RECORD("token", TransferToken, FIELD(TransferToken, start), FIELD(TransferToken, end),
             FIELD(TransferToken, kind), FIELD(TransferToken, flags)),
      RECORD("analysis_header", AnalysisHeader, FIELD(AnalysisHeader, scope_count),
             FIELD(AnalysisHeader, symbol_count), FIELD(AnalysisHeader, reference_count),
             FIELD(AnalysisHeader, declaration_count), FIELD(AnalysisHeader, import_count),
             FIELD(AnalysisHeader, export_count), FIELD(AnalysisHeader, node_scope_count),
             FIELD(AnalysisHeader, module_flags)),
      RECORD("scope", TransferScope, FIELD(TransferScope, node), FIELD(TransferScope, parent),
             FIELD(TransferScope, var_scope), FIELD(TransferScope, kind), FIELD(TransferScope, merge_next)),
      RECORD("symbol", TransferSymbol, FIELD(TransferSymbol, name_start), FIELD(TransferSymbol, name_end),
             FIELD(TransferSymbol, flags), FIELD(TransferSymbol, scope), FIELD(TransferSymbol, first_declaration),
             FIELD(TransferSymbol, declaration_count)),
      RECORD("reference", TransferReference, FIELD(TransferReference, name_start),
             FIELD(TransferReference, name_end), FIELD(TransferReference, scope), FIELD(TransferReference, node),
             FIELD(TransferReference, flags), FIELD(TransferReference, resolved)),
      RECORD("import", ImportRecord, FIELD(ImportRecord, local_symbol), FIELD(ImportRecord, flags),
             FIELD(ImportRecord, imported_start), FIELD(ImportRecord, imported_end),
             FIELD(ImportRecord, specifier_start), FIELD(ImportRecord, specifier_end), FIELD(ImportRecord, node),
             FIELD(ImportRecord, body_scope)),
      RECORD("export", ExportRecord, FIELD(ExportRecord, flags), FIELD(ExportRecord, exported_start),
             FIELD(ExportRecord, exported_end), FIELD(ExportRecord, local_symbol), FIELD(ExportRecord, local_start),
             FIELD(ExportRecord, local_end), FIELD(ExportRecord, specifier_start),
             FIELD(ExportRecord, specifier_end), FIELD(ExportRecord, node)),
      {"print_header", printHeader()},
  };
}

#define SCOPE(name) {#name, static_cast<uint32_t>(ScopeKind::name)}
// Pastes a suffix onto the name, so SYMBOL(var) reads var_symbol, and MEANING below pastes
// _meaning.
#define SYMBOL(name) {#name, name##_symbol}
#define MEANING(name) {#name, static_cast<uint32_t>(ReferenceMeaning::name##_meaning)}
#define IMPORT(name) {#name, static_cast<uint32_t>(ImportKind::name)}
#define EXPORT(name) {#name, static_cast<uint32_t>(ExportKind::name)}

// The list order must match the enum values 0, 1, 2 and so on, as ValuesAreDenseAndInOrder checks.
// The decoder receives only the names and relies on their position.
const Entries scope_kinds = {SCOPE(global_scope),       SCOPE(module_scope),    SCOPE(function_scope),
                             SCOPE(block_scope),        SCOPE(class_scope),     SCOPE(static_block_scope),
                             SCOPE(name_scope),         SCOPE(namespace_scope), SCOPE(function_body_scope)};
// Each entry here must be the bit 1 << i for its position i.
const Entries symbol_flags = {
    SYMBOL(var),       SYMBOL(lexical),         SYMBOL(function),       SYMBOL(class),         SYMBOL(enum),
    SYMBOL(const_enum), SYMBOL(value_namespace), SYMBOL(interface),      SYMBOL(type_alias),    SYMBOL(type_parameter),
    SYMBOL(namespace), SYMBOL(import),          SYMBOL(type_import),    SYMBOL(const),         SYMBOL(ambient),
    SYMBOL(parameter), SYMBOL(catch_parameter), SYMBOL(exported),       SYMBOL(default_export), SYMBOL(enum_member)};
const Entries reference_meanings = {MEANING(value), MEANING(type), MEANING(namespace), MEANING(value_in_type),
                                    MEANING(any)};
const Entries import_kinds = {IMPORT(binding_import), IMPORT(namespace_import), IMPORT(side_effect_import),
                              IMPORT(import_equals),  IMPORT(dynamic_import),   IMPORT(require_call),
                              IMPORT(ambient_module)};
const Entries export_kinds = {EXPORT(local_export),  EXPORT(reexport),          EXPORT(namespace_reexport),
                              EXPORT(star_reexport), EXPORT(export_assignment), EXPORT(namespace_export)};
// These masks, shifts and flags are passed on by value. They are not checked for order, since they
// are not dense.
const Entries bits = {
    {"reference_is_write", reference_is_write},
    {"reference_meaning_mask", reference_meaning_mask},
    {"reference_type_position", reference_type_position},
    {"record_kind_mask", record_kind_mask},
    {"record_type_only", record_type_only},
    {"import_has_phase", import_has_phase},
    {"import_phase_shift", import_phase_shift},
    {"uses_require", uses_require},
    {"uses_module", uses_module},
    {"uses_exports", uses_exports},
    {"uses_import_meta", uses_import_meta},
};

// Each list names its values 0, 1, 2... (the symbol flags bit by bit), so
// the decoder can keep them as arrays in order.
TEST(WireTables, ValuesAreDenseAndInOrder) {
  // Every enum list must hold i at position i. A gap or a swap fails and names the entry.
  for (const Entries* list : {&scope_kinds, &reference_meanings, &import_kinds, &export_kinds}) {
    for (size_t i = 0; i < list->size(); ++i) EXPECT_EQ((*list)[i].second, i) << (*list)[i].first;
  }
  // The symbol flags must be 1, 2, 4 and so on, so the decoder can derive each flag from its
  // position.
  for (size_t i = 0; i < symbol_flags.size(); ++i) EXPECT_EQ(symbol_flags[i].second, 1u << i) << symbol_flags[i].first;
  // The record kinds fit the kind bits of a record's flags.
  EXPECT_LE(import_kinds.size() - 1, record_kind_mask);
  // Because the values are dense from 0, size - 1 is the largest kind, and it is compared with
  // record_kind_mask.
  EXPECT_LE(export_kinds.size() - 1, record_kind_mask);
}

// The JSON is built on every run, so printHeader's expectations are checked even when no path is
// set.
TEST(WireTables, WrittenForTheDecoder) {
  std::string json = "{\n  \"layouts\": {";
  bool first = true;
  // The first layout is preceded by a newline and each later one by a comma and a newline, so the
  // JSON has no trailing comma.
  for (const auto& [name, layout] : layouts()) {
    json += std::string(first ? "\n" : ",\n") + "    \"" + name + "\": " + layout;
    first = false;
  }
  auto names = [](const Entries& list) {
    std::string out = "[";
    // This builds a JSON array of names only; the decoder takes each value from the name's index.
    for (const auto& entry : list) out += std::string(out.size() > 1 ? ", " : "") + "\"" + entry.first + "\"";
    return out + "]";
  };
  json += "\n  },\n  \"scope_kinds\": " + names(scope_kinds) + ",\n  \"symbol_flags\": " + names(symbol_flags) +
          ",\n  \"reference_meanings\": " + names(reference_meanings) + ",\n  \"import_kinds\": " +
          names(import_kinds) + ",\n  \"export_kinds\": " + names(export_kinds) + ",\n  \"bits\": " + object(bits) +
          "\n}\n";
  const char* path = std::getenv("ZELK_WIRE_TABLES");
  // With no path set, the test ends after building the JSON and writes nothing.
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "w");
  // ASSERT stops the test here if the file cannot be opened, so a null file is never written to.
  ASSERT_NE(file, nullptr) << path;
  // fwrite must report every byte, so a short write fails the test.
  EXPECT_EQ(std::fwrite(json.data(), 1, json.size(), file), json.size());
  EXPECT_EQ(std::fclose(file), 0);
}

}  // namespace
}  // namespace zelk
