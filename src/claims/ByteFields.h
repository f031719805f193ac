#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

// Comma-text fields of a code page 932 line, split on its bytes. Every separator (comma,
// characters up to U+0020) and the double quote lie below 0x40, so none of them can be the
// second byte of a double-byte character: splitting the bytes gives the same fields as
// splitting the decoded text, and only the fields in use need decoding.
namespace claims {

class ByteFields {
 public:
  // Splits a line by the comma-text rules; a NUL byte ends the line. With maxFields, splitting
  // stops once that many fields are taken (the rest of the line is not looked at).
  void Split(QByteArrayView line, int maxFields = -1);
  // Splits a claims record: at every comma and nothing else (the records have no quoting; a
  // space or a double quote is part of its field). With maxFields as above.
  void SplitAtCommas(QByteArrayView line, int maxFields = -1);
  int Count() const { return static_cast<int>(count_); }
  // Field i (empty beyond the last). Quoted fields come with their inner quotes undoubled.
  QByteArrayView Field(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= count_) return {};
    return QByteArrayView(fields_[i].data, fields_[i].size);
  }

 private:
  struct Span {
    const char* data;
    qsizetype size;
  };
  // Splits a line that holds no blank, quote or NUL byte at every comma, eight bytes at a time;
  // false, with nothing kept, when such a byte comes before the limit is reached.
  bool SplitPlain(const char* p, const char* end, size_t limit);
  // Makes room for the fields of a line, at most limit of them; returns the limit.
  size_t Room(QByteArrayView line, int maxFields);
  // Grown as needed and never cleared: a line of many empty fields costs no initialising.
  std::unique_ptr<Span[]> fields_;
  size_t capacity_ = 0;
  size_t count_ = 0;
  std::vector<QByteArray> unquoted_;   // storage of quoted fields that held doubled quotes
};

// Appends a field in the program's canonical code page 932 form (as decoding and encoding it
// again would give: invalid bytes become '?', duplicate codes take Windows' preferred form).
void AppendCanonical(QByteArrayView field, QByteArray& out);
// The same with every space U+0020 removed.
void AppendWithoutSpaces(QByteArrayView field, QByteArray& out);
// Decodes a field.
QString DecodeField(QByteArrayView field);
// True when the bytes are 7-bit ASCII.
bool IsAscii(QByteArrayView bytes);
// Case-insensitive equality of two fields as the tables compare texts.
bool FieldEquals(QByteArrayView a, QByteArrayView b);
// Parses a whole decimal number; false when the field is not one.
bool ParseWholeNumber(QByteArrayView field, qint64& value);

}  // namespace claims
