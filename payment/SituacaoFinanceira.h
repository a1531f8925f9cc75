#pragma once
// The customer's credit situation before a term tender (store credit,
// cheque): when the store blocks customers with overdue instalments, an
// exceeded credit limit or returned cheques (Configuracao row 1), the
// customer's figures are read and compared with the amount to invoice. A
// restricted customer needs a release (TFrmLiberaVendas).
//
// The figures come from the database's procedures on SQL Server
// (SP_LIBERACAOVENDAS01 to 04); on SQLite and PostgreSQL our queries return
// the same columns, with these rules:
//   limit (dsLimCredito)        Cliente.dsLimCredito of the customer (0 without one);
//   to fall due / overdue (Saldo) the open balances of the customer's
//                               store-credit instalments (Parcela of his
//                               uncancelled "F" launches) due by the day
//                               @DATA (at any time of it), each
//                               at the cent as the settlement charges it;
//   pre-dated cheques (Saldo2)  his open cheques (dsstatus "A", not returned)
//                               good for a day after the server's date;
//   returned cheques (Saldo)    his returned cheques: returned for good (dsstatus
//                               "D") or open and marked returned (dsSitCheque "D").
// Amounts are read and compared as money; @DATA is bound as a date.
//
// Windowless: the sale screen hands over what it knows in TVerificacaoFinanceira.

#include "platform/Excecao.h"
#include "platform/db/Dialeto.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QString>

namespace db {
class Conexao;
}

// A term sale the customer's credit limit no longer covers when it is stored.
class ErroLimiteDeCredito : public Excecao {
public:
    using Excecao::Excecao;
};

// The switches of Configuracao row 1 the check reads.
struct TConfiguracaoFinanceira {
    bool bloquearAtraso = false;          // dsbloqatrazo "S"
    bool bloquearExcederLimite = false;   // dsbloqlimite "S"
    bool bloquearChDevolvido = false;     // dschequedev "S"
    bool testadoNaPrevenda = false;       // CAMPO_16 = 1: the pre-sale was checked when it was taken
};

// The customer's figures.
struct TFigurasFinanceiras {
    Currency limite;
    Currency aVencer;             // all open instalments
    Currency emAtraso;            // overdue beyond the grace days (read only when aVencer > 0)
    Currency chequesPre;          // open pre-dated cheques
    Currency chequesDevolvidos;   // returned cheques
    Currency saldoDevedor() const { return aVencer + chequesPre; }
};

// What the sale screen knows when a term tender is chosen.
struct TVerificacaoFinanceira {
    bool semFinanceiro = false;       // lancamentoSemFinanceiro: the launch creates no receivables
    Currency valorAFaturar;           // _vTotalNF less what is paid at sight
    bool prevendasCarregadas = false;
    int cdPessoa = 0;                 // dest._CODIGO
    QDate dataServidor;               // the day to count by; none: the server's date at the check
    int diasBloqueio = 0;             // vdtBloqueio: grace days before an instalment blocks
};

class TSituacaoFinanceira {
public:
    explicit TSituacaoFinanceira(db::Conexao& conexao);

    // True when the customer may buy on credit without a release; false when
    // restricted (the figures read are in figuras()). Database failures, and
    // a server's date that cannot be read when none is given, raise.
    bool semRestricoes(const TVerificacaoFinanceira& v);

    TConfiguracaoFinanceira lerConfiguracao();
    TFigurasFinanceiras lerFiguras(int cdPessoa, const QDate& dataServidor, int diasBloqueio);
    static bool restrito(const TConfiguracaoFinanceira& c, const TFigurasFinanceiras& f, Currency valorAFaturar);

    const TFigurasFinanceiras& figuras() const { return figuras_; }
    // The last semRestricoes compared the credit limit (its switch on, the
    // figures read) and the customer passed without a release: the sale's
    // store compares it again (conferirLimiteNaGravacao), since another
    // till's term sale may be stored in between.
    bool limiteConferido() const { return limiteConferido_; }

    // Inside the store's transaction on this connection, before the sale's
    // rows: the customer's row held to the commit (another till's store of
    // a term sale of the customer waits here), and the limit compared again
    // with the open balance as it is now. Exceeded: throws
    // ErroLimiteDeCredito, so that nothing of the sale is stored. With the
    // limit switch turned off meanwhile, nothing is compared. Given the
    // figures the payment screen compared (`vistas`), a limit changed on
    // another till since is said so.
    void conferirLimiteNaGravacao(int cdPessoa, const QDate& dataServidor, Currency valorAFaturar,
                                  const TFigurasFinanceiras* vistas = nullptr);
    // The statements of the figures run so far by this object.
    int consultasDeFiguras() const { return consultas_; }

    static QString sqlConfiguracao();
    // The figure statements: 1 limit, 2 instalments due by a day (one row
    // each on SQLite and PostgreSQL), 3 pre-dated cheques, 4 returned
    // cheques; parameters :CODIGO and, for 2, :DATA (the procedure) or
    // :DIA_SEGUINTE (the day after, our query).
    static QString sqlFigura(db::Motor motor, int n);

private:
    Currency figura(int n, int cdPessoa, const QDate& data, const QString& coluna);

    db::Conexao& conexao_;
    TFigurasFinanceiras figuras_;
    bool limiteConferido_ = false;
    int consultas_ = 0;
};
