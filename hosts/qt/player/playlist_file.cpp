/*
 * Turns an M3U or M3U8 playlist into local file paths: the file is read and decoded whole, and
 * each line that is neither blank nor a "#" line is resolved against the playlist's folder or
 * dropped.
 */
#include "hosts/qt/player/playlist_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace tunebrix::qt {

namespace {

QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// "" for an entry that names no local file.
QString EntryPath(const QString& entry, const QDir& folder) {
    if (entry.startsWith("file:", Qt::CaseInsensitive)) {
        const QUrl url(entry);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    // Another scheme ("http://..."): a stream, not a file.
    if (entry.contains("://")) return {};
    // Backslashes become slashes before resolving, so with the playlist in /music/a the entry
    // "..\b\x.mp3" becomes /music/b/x.mp3 after cleanPath.
    QString path = entry;
    path.replace('\\', '/');
    return QDir::cleanPath(folder.absoluteFilePath(path));
}

}  // namespace

bool IsPlaylist(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == "m3u" || suffix == "m3u8";
}

QStringList ReadPlaylist(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QDir folder = QFileInfo(path).absoluteDir();
    QStringList files;
    for (const QString& raw : DecodeText(file.readAll()).split('\n')) {
        // Trimming also drops the "\r" that CRLF line ends leave behind after the split on "\n".
        const QString entry = raw.trimmed();
        if (entry.isEmpty() || entry.startsWith('#')) continue;
        if (const QString file_path = EntryPath(entry, folder); !file_path.isEmpty())
            files << file_path;
    }
    return files;
}

}  // namespace tunebrix::qt
