#pragma once
// The model of the register reports on Letter paper: a page header with the
// company name, the page number, the program's tag and the report's title,
// the moment of printing and a rule under them. A report built on it adds
// its own bands, writes its title into QRLblTitulo and fills the data.

#include "platform/report/Relatorio.h"

#include <QString>

namespace db {
class Conexao;
}

class TFrmMdRel {
public:
    // Reads the company name (Configuracao) on `conexao`; a database error
    // throws Excecao.
    explicit TFrmMdRel(db::Conexao& conexao);
    virtual ~TFrmMdRel() = default;
    TFrmMdRel(const TFrmMdRel&) = delete;
    TFrmMdRel& operator=(const TFrmMdRel&) = delete;

    rel::Relatorio QRMdRel;

    rel::Controle& controle(const QString& nome) { return QRMdRel.controle(nome); }
    void definirTitulo(const QString& titulo);
    rel::Documento gerar() { return QRMdRel.gerar(); }

protected:
    db::Conexao& conexao_;
};
