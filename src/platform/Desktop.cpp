/*
 * Answers from the system's own file and scheme associations, with one implementation per platform
 * chosen at compile time. HandlerFor first reduces the address to a lookup key, then asks the
 * shell on Windows or runs xdg-mime elsewhere. A local address that names no existing file gets No
 * before the lookup.
 */
#include "platform/Desktop.h"

#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <shlwapi.h>
#else
#include <QMimeDatabase>
#include <QProcess>
#endif

namespace platform {

#if defined(Q_OS_WIN)

bool HasDisplay() { return true; }

Handler HandlerFor(const QUrl& url) {
  QString what;
  if (url.isLocalFile()) {
    if (!QFileInfo(url.toLocalFile()).isFile()) return Handler::No;
    what = u'.' + QFileInfo(url.toLocalFile()).suffix();
  } else {
    what = url.scheme();
  }
  wchar_t program[MAX_PATH];
  DWORD size = MAX_PATH;
  const HRESULT result = AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_EXECUTABLE,
                                           reinterpret_cast<const wchar_t*>(what.utf16()),
                                           nullptr, program, &size);
  // The size includes the terminating null, so a size of 1 is an empty program name and counts as
  // No.
  return SUCCEEDED(result) && size > 1 ? Handler::Yes : Handler::No;
}

#else

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

Handler HandlerFor(const QUrl& url) {
  QString type;
  if (url.isLocalFile()) {
    if (!QFileInfo(url.toLocalFile()).isFile()) return Handler::No;
    type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
  } else {
    type = QStringLiteral("x-scheme-handler/") + url.scheme();
  }
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), type});
  // The caller is held here for up to 5 seconds for the start and 5 more for the end; a timeout
  // gives Unknown, not No.
  if (!query.waitForStarted(5000)) return Handler::Unknown;
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit)
    return Handler::Unknown;
  // xdg-mime can end normally and print nothing when no default is set, so a zero exit code alone
  // is not a Yes.
  return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty() ? Handler::Yes
                                                                                     : Handler::No;
}

#endif

}  // namespace platform
