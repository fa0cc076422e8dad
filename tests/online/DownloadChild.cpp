// A fresh process for HttpLibTest: downloads one file with the downloader and stops itself
// (SIGSTOP) once the new copy is complete but not yet renamed over the target, so that the
// test can look at the folder and kill it right there.
//   httplib_download_child URL_FOLDER DEST_FOLDER REMOTE_NAME
// Exit status 3: the download ended without reaching that moment.

#include "TClassHttpLib.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    TClassHttpLib http;
    int completos = 0;
    // The second notification with every byte in comes just before the rename.
    http.SetProgresso([&](qint64 recebidos, qint64 total) {
        if (recebidos == total && ++completos == 2)
            ::raise(SIGSTOP);
        return true;
    });
    http.GetFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString(),
                 QString::fromLocal8Bit(argv[3]));
    return 3;
}
