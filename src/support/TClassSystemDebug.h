#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QTextStream;

// The process-wide debug trace. Off unless the marker file is present; while off every
// call returns after one flag test and no file is ever created. Never throws: a failing
// disk must not break the caller.
class TClassSystemDebug
{
public:
    explicit TClassSystemDebug(const QString &_FilePath);
    ~TClassSystemDebug();

    void AddText(const QString &_Text);
    void AddInfo(const QString &_Text);
    void LimpaInfo();
    void SaveDebug(const QString &_Tag, bool _CriarNovo);

    QString FileName() const { return FFileName; }
    QString FilePath() const { return FFilePath; }
    bool ArquivoAberto() const;

private:
    void AbreArquivo();
    void FechaArquivo();

    QString FFileName;
    QString FFilePath;
    std::unique_ptr<QFile> FArquivo;
    std::unique_ptr<QStringList> FInfo;
};

// Free functions acting on the single instance.
void AddDebug(const QString &_Text);
void AddDebugInfo(const QString &_Text);
void LimpaDebugInfo();
void SaveDebugFile(const QString &_Tag, bool _CriarNovo);

bool GetDebugAtivo();
void SetDebugAtivo(bool _Ativo);
QString GetDebugPath();
void SetDebugPath(const QString &_Path);

// True when a line given to AddDebug would be recorded (switch on, or a capture installed).
// Callers test it before building an expensive text.
bool DebugLigado();

// Start-up switch: off, then on when "orva6_debug.txt" exists in the document folder, in
// which case "Sistema em Debug" is the first line of the first file.
void IniciaDebug(const QString &_DocumentFolder);

// The single instance, or null. Tests use it to reach the file names.
TClassSystemDebug *DebugInstance();
// Drops the single instance and turns the switch off: the last step of the program.
void EncerraDebug();
