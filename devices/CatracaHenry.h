#pragma once
// The turnstile: its controller software, outside this program, watches a
// folder, and this program tells it that a comanda may leave by writing one
// small XML data packet per command into that folder, named by the comanda
// number as ten digits with ".xml" (comanda 57: 0000000057.xml). Only the
// release ("L") is ever sent; the block ("C") exists in the format.
//
// Each packet is written under a temporary name the controller ignores (it
// does not end in ".xml") and then renamed over the final one, so the
// controller never reads half a file; a later command for the same comanda
// replaces the file. The folder text comes from the shared database
// (Configuracao.dsCaminhoCatraca) and may be a Windows folder
// ("C:\Catraca\"): it maps under the program's root for Windows folders
// (platform/fs/Pastas.h), and a folder text without a final separator still
// gets the file inside it.

#include "core/InicioTurno.h"

#include <QString>

namespace db {
class Conexao;
}

class ICatraca {
public:
    virtual ~ICatraca() = default;
    // The answers carry nothing (always true); failures throw Excecao.
    virtual bool bloquearComanda(int id, const QString& caminhoArquivo) = 0;
    virtual bool liberarComanda(int id, const QString& caminhoArquivo) = 0;
};

class CatracaHenrry : public ICatraca {
public:
    bool bloquearComanda(int id, const QString& caminhoArquivo) override;
    bool liberarComanda(int id, const QString& caminhoArquivo) override;

    // The packet's text for the comanda and the event letter.
    static QString montarPacote(int id, QChar evento);
    // The full name of the comanda's file in the folder text.
    static QString caminhoDoArquivo(int id, const QString& caminhoArquivo);

private:
    static void gravar(int id, const QString& caminhoArquivo, QChar evento);
};

// The folder of the turnstile files: Configuracao.dsCaminhoCatraca of the
// first row, empty for a null. Database errors go to the caller.
class TDAOCatracaHenry {
public:
    static QString getCaminhoXML(db::Conexao& conexao);
};

// The login's turnstile folder (ICaminhoCatraca of the shift start).
class TNEGCatracaHenry : public ICaminhoCatraca {
public:
    explicit TNEGCatracaHenry(db::Conexao& conexao) : conexao_(conexao) {}
    QString getCaminhoXML() override { return TDAOCatracaHenry::getCaminhoXML(conexao_); }

private:
    db::Conexao& conexao_;
};
