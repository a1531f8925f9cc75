#pragma once
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// INI files with the semantics of the Windows profile functions
// (GetPrivateProfileString and friends), which the program's files were
// written with:
// - sections and keys compare ignoring (ASCII) case;
// - a value is read without the blanks around it, and without one pair of
//   matching quotes (' or ") around it;
// - a written key stands as "key=value"; the rest of the file stays byte for
//   byte as it was (comments, blank lines, other keys, their order, the line
//   ends: a file with CRLF keeps CRLF, a new file gets CRLF);
// - text is Windows-1252; a file that starts with a UTF-8 mark, or that has
//   letters beyond ASCII all in valid UTF-8 (as this system's editors write
//   it, without the mark), is read and written as UTF-8; a file with the
//   UTF-16 mark (little or big endian, as the profile functions keep a file
//   saved as «Unicode») is read and written in that UTF-16;
// - a missing file reads as empty: every read gives its default.
//
// One key at a time goes through the static functions; a reader of many keys
// loads the file once:
//     ArquivoIni ini(caminho);
//     ini.carregar();
//     QString a = ini.texto("BD", "Path");
//     ini.gravar("BD", "Path", novo);
//     ini.salvar();
class ArquivoIni {
public:
    explicit ArquivoIni(const QString& caminho);
    ~ArquivoIni();
    ArquivoIni(const ArquivoIni&) = delete;
    ArquivoIni& operator=(const ArquivoIni&) = delete;

    const QString& caminho() const { return caminho_; }

    // Reads the file (again). A missing file loads as empty; a file that
    // exists but cannot be read throws Excecao. The first read or write of an
    // object that was not loaded loads it.
    void carregar();

    // The value, or `padrao` when the section or key is missing. A key with an
    // empty value reads as empty, not as the default. As on Windows, trailing
    // blanks of the default are dropped.
    QString texto(const QString& secao, const QString& chave, const QString& padrao = {}) const;

    // Like GetPrivateProfileInt: an optional sign and the leading digits of the
    // value ("12abc" is 12); `padrao` when the key is missing or the value does
    // not start with a number that fits an int.
    int inteiro(const QString& secao, const QString& chave, int padrao) const;

    // A setting that must be a whole number (a model, a program's code, a
    // wait): read by inteiroDoTexto, `padrao` when the key is missing or
    // empty. Anything else throws Excecao naming the file, the section, the
    // key and the value: its leading digits («1O» as 1) would pick a device,
    // a program or a wait nobody wrote.
    int inteiroDaChave(const QString& secao, const QString& chave, int padrao) const;

    // The same number for a setting that has a safe default and is read where
    // nobody is before the screen to be stopped (a wait read by a silent
    // resend): a value that is no whole number gives `padrao`, and one warning
    // line of the log names the file, the section, the key, the value and the
    // default taken. Only this key's value is written there.
    int inteiroDaChaveOuPadrao(const QString& secao, const QString& chave, int padrao) const;

    bool existeSecao(const QString& secao) const;
    bool existeChave(const QString& secao, const QString& chave) const;

    // Sets the value in memory, creating the section or key when missing (a new
    // key goes after the last key of its section; a new section at the end).
    // Characters Windows-1252 cannot hold are written as '?'. Throws Excecao
    // for what would not read back: an empty section or key, blanks around
    // it, a line break, a name starting with ";" or "#", "=" in the key or a
    // key starting with "[", "]" in the section.
    void gravar(const QString& secao, const QString& chave, const QString& valor);

    // Throws Excecao, as salvar would, when the file cannot be read or
    // written now; changes no byte (a missing file is created empty). For a
    // step that must not be taken unless its result can be kept here.
    void conferirGravacao();

    // Writes the file when it changed or did not exist. Throws Excecao when it
    // cannot be written; the old file stays whole (the new one replaces it in
    // one step).
    void salvar();

    // The file's bytes as they stand in memory (as salvar would write them).
    QByteArray conteudo() const { garantirCarregado(); return bytesDoArquivo(); }

    // One key, file read on each call; an unreadable file reads as empty.
    static QString lerTexto(const QString& caminho, const QString& secao, const QString& chave,
                            const QString& padrao = {});
    static int lerInteiro(const QString& caminho, const QString& secao, const QString& chave, int padrao);

    // Loads, sets one key and saves. Returns true; throws Excecao when the
    // file cannot be read or written.
    static bool gravarTexto(const QString& caminho, const QString& secao, const QString& chave,
                            const QString& valor);

private:
    struct Dados;

    void garantirCarregado() const;
    void lerArquivo() const;
    void analisar() const;
    QByteArray codificar(const QString& texto) const;
    QString decodificar(const QByteArray& bytes) const;
    QByteArray bytesDoArquivo() const;

    QString caminho_;
    // Loaded on demand, hence mutable: dados_ is null until the file is read.
    mutable QByteArray bytes_;
    mutable bool existia_ = false;
    mutable bool utf8_ = false;
    // A UTF-16 file is kept in bytes_ as UTF-8 with its mark, and written
    // back in its own UTF-16.
    enum class Utf16 { Nao, LittleEndian, BigEndian };
    mutable Utf16 utf16_ = Utf16::Nao;
    mutable bool leituraFalhou_ = false;
    mutable std::unique_ptr<Dados> dados_;
    bool alterado_ = false;
};

// A whole number as a setting of these files is written: blanks around it,
// an optional sign and the digits 0 to 9, fitting an int. Anything else
// («2a», «0x10», «1,5», «1O5» with a letter O) is no number: a setting that
// must be a number refuses it instead of taking its leading digits.
std::optional<int> inteiroDoTexto(const QString& valor);
