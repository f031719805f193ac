#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace store {

// System.ini: a Windows-style ini file in code page 932. "[section]" opens a section and
// "key=value" holds one value. Section and key names compare without letter case. Writing a
// key replaces its line in place; a new key goes to the end of its section, a new section to
// the end of the file; a missing file is created by the first write. An empty value keeps
// its key ("key="). Values are kept whole, however long. Reads see the file as it is; one
// IniFile reads it again only when it has changed (its size or time), so reading many keys
// costs one pass.
class IniFile {
 public:
  explicit IniFile(QString path);

  // The value, or def when the file, the section or the key is missing. Never creates the file.
  // Throws NotAFileError when a link, a FIFO or a folder stands in the file's place.
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // The file holds the value at once; it is rewritten through a temporary file. Throws
  // AppError "<file> に書き込めません" when it cannot be written.
  void WriteString(const QString& section, const QString& key, const QString& value);

  const QString& Path() const { return path_; }

 private:
  QString path_;
  const QStringList& Lines() const;
  mutable std::optional<QStringList> lines_;  // the file's lines, as last read
  mutable QString version_;                   // the size and time they were read at
};

}  // namespace store
