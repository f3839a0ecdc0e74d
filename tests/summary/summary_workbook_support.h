// Workbooks made by the tests: a zip archive of XML parts written here (an
// .xlsx of hand-written sheets, an .ods of hand-written tables), zipped by
// libzip, and .xlsx workbooks written by libxlsxwriter, as an export would be.
#pragma once

#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace summary_testing {

/// A scratch file name that no other test uses.
inline std::filesystem::path scratchPath(const std::string& suffix) {
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         ("nestanova-workbook-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + suffix);
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A zip archive of `members` (name, bytes), compressed as workbooks are.
inline std::string zipOf(const std::vector<std::pair<std::string, std::string>>& members) {
  const auto path = scratchPath(".zip");
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : members) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      throw std::runtime_error("zip_file_add failed");
  }
  if (zip_close(zip) != 0) throw std::runtime_error("zip_close failed");
  std::string bytes = fileBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

/// One sheet of a hand-written .xlsx: its name, the inside of its
/// <sheetData>, and its state ("hidden") or kind ("chart").
struct XlsxSheet {
  std::string name;
  std::string rows;
  std::string state = {};
  bool chart = false;
};

/// `text` as XML character data or an attribute's value.
inline std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

inline std::string xmlHead() { return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }

/// An .xlsx of `sheets` and the shared strings `shared` (each the inside of
/// an <si>), as the parts a spreadsheet writes.
inline std::string xlsxOf(const std::vector<XlsxSheet>& sheets, const std::vector<std::string>& shared = {}) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string book = xmlHead() + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>";
  std::string rels = xmlHead() + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<std::pair<std::string, std::string>> members;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const XlsxSheet& s = sheets[i];
    book += "<sheet name=\"" + xmlEscaped(s.name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"" +
            (s.state.empty() ? "" : " state=\"" + s.state + "\"") + "/>";
    const std::string kind = s.chart ? "chartsheet" : "worksheet";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/" + kind + "\" Target=\"" + kind + "s/sheet" + n +
            ".xml\"/>";
    members.emplace_back("xl/" + kind + "s/sheet" + n + ".xml",
                         xmlHead() + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheetData>" + s.rows +
                             "</sheetData></worksheet>");
  }
  if (!shared.empty()) {
    rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
    std::string sst = xmlHead() + "<sst xmlns=\"" + main + "\" count=\"" + std::to_string(shared.size()) + "\">";
    for (const std::string& s : shared) sst += "<si>" + s + "</si>";
    members.emplace_back("xl/sharedStrings.xml", sst + "</sst>");
  }
  members.emplace_back("[Content_Types].xml",
                       xmlHead() + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
  members.emplace_back("xl/workbook.xml", book + "</sheets></workbook>");
  members.emplace_back("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  return zipOf(members);
}

/// An .ods whose spreadsheet body is `tables` (table:table elements).
inline std::string odsOf(const std::string& tables) {
  const std::string content =
      xmlHead() +
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
      "office:version=\"1.3\"><office:body><office:spreadsheet>" +
      tables + "</office:spreadsheet></office:body></office:document-content>";
  return zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

/// One cell of a table written with libxlsxwriter: a number (`text` may
/// hold the decimal text it was read from), or a text when `isText`.
struct WrittenCell {
  double number = 0;
  std::string text = {};
  bool isText = false;
};
inline WrittenCell num(double v) { return {v, {}, false}; }
inline WrittenCell txt(std::string s) { return {0, std::move(s), true}; }

/// An .xlsx with one sheet `sheet` holding `rows` from A1, written by
/// libxlsxwriter: numbers shown with a thousands separator and two
/// decimals (the display a reader must not take), texts as shared strings,
/// or as inline strings when `inlineStrings`.
inline std::string libxlsxwriterWorkbook(const std::string& sheet, const std::vector<std::vector<WrittenCell>>& rows,
                                         bool inlineStrings = false) {
  const auto path = scratchPath(".xlsx");
  lxw_workbook_options options{};
  options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(book, sheet.c_str());
  lxw_format* shown = workbook_add_format(book);
  format_set_num_format(shown, "#,##0.00");
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const WrittenCell& cell = rows[r][c];
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      if (cell.isText) {
        if (!cell.text.empty()) worksheet_write_string(ws, row, col, cell.text.c_str(), nullptr);
      } else {
        worksheet_write_number(ws, row, col, cell.number, shown);
      }
    }
  if (workbook_close(book) != LXW_NO_ERROR) throw std::runtime_error("workbook_close failed");
  std::string bytes = fileBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace summary_testing
