#pragma once
// The duplicatas of a stored store-credit sale: one bill of exchange per open
// instalment, four to a Letter page, for the customer to sign. Each bill
// shows the company, the moment of printing, the invoice (total and number),
// the instalment (open amount, document, due date, note), the debtor
// ("sacado": name, address, CPF or CNPJ, identity document or state
// registration), the amount in words and the three signature fields.

#include "core/FuncoesConsulta.h"
#include "platform/report/Relatorio.h"

#include <QString>

namespace db {
class Conexao;
}

class TFormRelDuplicatas {
public:
    // Reads the company's data; a database error throws Excecao.
    explicit TFormRelDuplicatas(db::Conexao& conexao);

    rel::Relatorio QuickRep1;

    // AdoQryRelDados: the open instalments of the launch
    // (IRelatorioDuplicatas::sqlParcelasEmAberto), in instalment order.
    void abrirDados(int cdPessoa, const QString& lancto, const QString& status);
    bool temLinhas() const { return !QuickRep1.dados.linhas.isEmpty(); }

    rel::Documento gerar() { return QuickRep1.gerar(); }

    // The debtor of a person: a natural person or a company that is a customer
    // (Ser "C" or "U") with an address. Parameters cdPessoa and cdPessoa1. The
    // column RG is the identity document (person) or the state registration
    // (company), CPF the CPF or the CNPJ.
    static QString sqlSacado();

private:
    void montar();
    // QRBand1's before-print: the debtor and the amount in words of the row.
    void prepararDuplicata(rel::Banda& banda);
    db::Conexao& conexao_;
    QString cidadeEmpresa_;
};

// The report as the sale screen's routine shows it: in the preview of the
// report output (rel::saidaRelatorio), nothing when the launch has no open
// instalment.
class TRelatorioDuplicatasA4 : public IRelatorioDuplicatas {
public:
    explicit TRelatorioDuplicatasA4(db::Conexao& conexao) : conexao_(conexao) {}
    void mostrar(int cdPessoa, const QString& lancto, const QString& status) override;

private:
    db::Conexao& conexao_;
};
