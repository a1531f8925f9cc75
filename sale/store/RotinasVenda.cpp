#include "sale/store/RotinasVenda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "payment/ClassesPagamento.h"
#include "core/ComparacaoCodigos.h"

#include "platform/Excecao.h"
#include "platform/db/Query.h"

#include <iterator>

// --- receivables -------------------------------------------------------------------

bool lancamentoSemFinanceiro(const TSituacaoFinanceiro& s) {
    if (!s.abaNFe) return s.temPedidos;
    if (!s.formularioDestinatario) return true;
    switch (s.tipoLancamento) {
    case 0:   // F5 Cupom Fiscal
    case 1:   // F6 Pedido (Produtos)
    case 3:   // F8 Pedido (Serviços)
        return true;
    default: return !s.gerarFinanceiro;
    }
}

QString getTipoOperacao(bool isNFC, bool temPedidos, bool temCupons, int natureza) {
    if (temPedidos) return QStringLiteral("01 - emissao com pedido");
    if (temCupons) return QStringLiteral("02 - emissao com cupom");
    if (isNFC) return QStringLiteral("03 - venda");
    static const char* const textos[] = {
        "03 - venda",
        "04 - devolução de cliente",
        "05 - devolução p fornecedor",
        "06 - saída simples remessa",
        "07 - saída conserto",
        "08 - saída demostração",
        "09 - outras saídas",
        "10 - saída transferencia",
        "11 - nota de complemento",
        "12 - nota de entrada",
        "13 - nota de serviço",
        "14 - nota de ajuste",
    };
    if (natureza < 0 || natureza >= static_cast<int>(std::size(textos))) return QString();
    return QString::fromUtf8(textos[natureza]);
}

// --- launch number ----------------------------------------------------------------

namespace {

TNumeroNotaFiscal comoNumero(qint64 lancto, qint64 painel, bool comPainel) {
    TNumeroNotaFiscal r;
    r.numero = QStringLiteral("%1").arg(lancto, 6, 10, QLatin1Char('0'));
    if (comPainel) r.sequenciaPainel = QStringLiteral("%1").arg(painel, 3, 10, QLatin1Char('0'));
    return r;
}

QString semRegistroDoContador() { return QStringLiteral("A tabela Sequencial não tem o registro do contador."); }

// Whether a launch's status column `coluna` is the owner's status bound as
// `parametro` (through codigoParaComparar): as every reader of launches
// compares statuses, so a launch another program wrote 'f' holds the number
// of the customer's "F" launches too.
QString statusDoDono(const QString& coluna, const QString& parametro) {
    return codigoIgualAoParametroSql(coluna, parametro);
}

// PostgreSQL: the counters advanced and their new values given back in one
// statement; with `guardarNumero` the number's text, as the till writes it
// (six digits at least, zeros on the left), is also kept by the server to
// the transaction's end for the statements that follow, and given back too.
// Constant texts only: the statement takes no input.
// The pre-sales of number `numero` (SQL) not sold yet. The sale of one takes
// its number for whoever buys it (known only then): the counter gives none.
QString prevendasAVenderComONumero(const QString& numero) {
    return QStringLiteral("Select 1 From Orcamento Where nrOrcamento = %1 and not (%2)")
        .arg(numero, condicaoPrevendaFaturada());
}

// How many numbers after the counter the first look walks; past them the
// numbers held are looked up by value (slower, and only then).
constexpr int NUMEROS_PULADOS = 1000;

// PostgreSQL: whether the number `n` (SQL) is held by a launch of
// :DONO_PESSOA and :DONO_STATUS (the number's text as the till writes it) or
// by a pre-sale still to be sold.
QString numeroTomadoPg(const QString& n) {
    return QStringLiteral("(exists (Select 1 From Lancto L Where L.dsLancamento = lpad(%1::text, greatest(6, "
                          "length(%1::text)), '0') and L.cdPessoa = :DONO_PESSOA and %3) or exists (%2))")
        .arg(n, prevendasAVenderComONumero(n), statusDoDono(QStringLiteral("L.dsStatus"), QStringLiteral("DONO_STATUS")));
}

// With `comDono` the next number is the first after the counter that no
// launch of :DONO_PESSOA and :DONO_STATUS holds and no pre-sale still to be
// sold holds, however far. The first NUMEROS_PULADOS are walked; when all
// are held (a counter far behind a history brought from another program)
// the first free one past them is the smallest of the window's end and the
// numbers after a held one that nobody holds. Every look is a subquery of
// the row's own value, worked out again when the row was waited for.
QString sqlAvancarContadoresPg(bool painel, bool guardarNumero = false, bool comDono = false) {
    const QString inicio = QStringLiteral("COALESCE(nrPedidos, 0)");
    const QString proximo =
        comDono
            ? QStringLiteral("COALESCE((Select min(g.n) From generate_series(%1 + 1, %1 + %2) g(n) Where not %3), "
                             "(Select min(c.n) From (Select %1 + %2 + 1 as n Union All Select case when "
                             "L.dsLancamento ~ '^[0-9]{1,18}$' then cast(L.dsLancamento as bigint) end + 1 From "
                             "Lancto L Where L.cdPessoa = :DONO_PESSOA and %6 Union All "
                             "Select O.nrOrcamento + 1 From Orcamento O Where O.nrOrcamento > %1 + %2 and not (%4)) "
                             "c Where c.n > %1 + %2 and not %5))")
                  .arg(inicio)
                  .arg(NUMEROS_PULADOS)
                  .arg(numeroTomadoPg(QStringLiteral("g.n")), condicaoPrevendaFaturada(),
                       numeroTomadoPg(QStringLiteral("c.n")),
                       statusDoDono(QStringLiteral("L.dsStatus"), QStringLiteral("DONO_STATUS")))
            : QStringLiteral("COALESCE(nrPedidos, 0) + 1");
    return (painel ? QStringLiteral("Update Sequencial Set nrPedidos = ") + proximo +
                         QStringLiteral(", nrNotaD1 = COALESCE(nrNotaD1, 0) + 1 Where cdCodigo = 1 Returning "
                                        "nrPedidos, nrNotaD1")
                   : QStringLiteral("Update Sequencial Set nrPedidos = ") + proximo +
                         QStringLiteral(" Where cdCodigo = 1 Returning nrPedidos, 0")) +
           (guardarNumero ? QStringLiteral(", set_config('kelv.lancamento', lpad(nrPedidos::text, "
                                           "greatest(6, length(nrPedidos::text)), '0'), true)")
                          : QString());
}

void vincularDono(db::Query& q, const TDonoDoNumero* dono) {
    if (!dono) return;
    q.param(QStringLiteral("DONO_PESSOA"), dono->cdPessoa);
    q.param(QStringLiteral("DONO_STATUS"), codigoParaComparar(dono->status));
}

// SQL Server and SQLite, under the counter's lock: the first number from
// `numero` on that no launch of the owner holds and no pre-sale still to be
// sold holds, however far (the rows are finite: the walk ends).
qint64 primeiroNumeroLivre(db::Conexao& conexao, qint64 numero, const TDonoDoNumero& dono) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select (Select count(*) From Lancto Where dsLancamento = :N and cdPessoa = :P and ") +
             statusDoDono(QStringLiteral("dsStatus"), QStringLiteral("S")) + QStringLiteral(") + (Select count(*) From (") +
             prevendasAVenderComONumero(QStringLiteral(":PREVENDA")) + QStringLiteral(") P)"));
    for (;; ++numero) {
        q.param(QStringLiteral("N"), comoNumero(numero, 0, false).numero);
        q.param(QStringLiteral("PREVENDA"), numero);
        q.param(QStringLiteral("P"), dono.cdPessoa);
        q.param(QStringLiteral("S"), codigoParaComparar(dono.status));
        q.open();
        const bool ocupado = q.campo(0).asInteger() > 0;
        q.close();
        if (!ocupado) return numero;
    }
}

TNumeroNotaFiscal lerContadores(db::Conexao& conexao, bool painel, bool comBloqueio) {
    db::Query q(conexao);
    // Inside the store the row stays locked until its commit or rollback
    // (SQLite holds the database since BEGIN IMMEDIATE).
    q.setSQL(comBloqueio ? QStringLiteral("Select COALESCE(nrPedidos + 1, 1) as Lancto, COALESCE(nrNotaD1 + 1, 1) "
                                          "as Painel From Sequencial {UPDLOCK} Where cdCodigo = 1 {FOR_UPDATE}")
                         : QStringLiteral("Select COALESCE(nrPedidos + 1, 1) as Lancto, COALESCE(nrNotaD1 + 1, 1) "
                                          "as Painel From Sequencial {NOLOCK} Where cdCodigo = 1"));
    q.open();
    if (q.eof()) throw Excecao(semRegistroDoContador());
    return comoNumero(q.campo(QStringLiteral("Lancto")).asLargeInt(), q.campo(QStringLiteral("Painel")).asLargeInt(),
                      painel);
}

} // namespace

TNumeroNotaFiscal getNumeroNotaFiscal(db::Conexao& conexao, const TLista<TPrevenda>* prevendas, bool painel,
                                      bool bloquear) {
    if (prevendas && !prevendas->isEmpty()) {
        TNumeroNotaFiscal r;
        r.numero = prevendas->Items(0)->_numero;
        return r;
    }
    // The store must never go on with an empty number: there the failure
    // goes on and rolls the sale back.
    if (bloquear) return lerContadores(conexao, painel, true);
    try {
        return lerContadores(conexao, painel, false);
    } catch (const std::exception&) {
        return {};
    }
}

TNumeroNotaFiscal reservarNumeroNotaFiscal(db::Conexao& conexao, const TLista<TPrevenda>* prevendas, bool painel,
                                           const TDonoDoNumero* dono) {
    if (!conexao.emTransacao())
        throw Excecao(QStringLiteral("A numeração do lançamento exige uma transação aberta."));
    db::Query q(conexao);
    if (prevendas && !prevendas->isEmpty()) {
        // The pre-sale keeps its number; the panel still counts the note.
        if (painel) {
            q.setSQL(QStringLiteral("Update Sequencial Set nrNotaD1 = COALESCE(nrNotaD1, 0) + 1 Where cdCodigo = 1"));
            q.execSQL();
        }
        TNumeroNotaFiscal r;
        r.numero = prevendas->Items(0)->_numero;
        return r;
    }
    if (conexao.motor() != db::Motor::PostgreSQL) {
        // Read under the lock, then advance. SQL Server refuses its OUTPUT
        // clause on tables with triggers, which the shared database may have;
        // SQLite runs in the process (no round trip to save) and would build
        // a temporary table for the RETURNING rows.
        TNumeroNotaFiscal r = lerContadores(conexao, painel, true);
        q.setSQL(painel ? QStringLiteral("Update Sequencial Set nrPedidos = COALESCE(nrPedidos, 0) + 1, "
                                         "nrNotaD1 = COALESCE(nrNotaD1, 0) + 1 Where cdCodigo = 1")
                        : QStringLiteral("Update Sequencial Set nrPedidos = COALESCE(nrPedidos, 0) + 1 "
                                         "Where cdCodigo = 1"));
        q.execSQL();
        if (dono) {
            const qint64 lido = r.numero.toLongLong();
            const qint64 livre = primeiroNumeroLivre(conexao, lido, *dono);
            if (livre != lido) {
                // Still under the lock: the counter goes on from the number taken.
                q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = :N Where cdCodigo = 1"));
                q.param(QStringLiteral("N"), livre);
                q.execSQL();
                r.numero = comoNumero(livre, 0, false).numero;
            }
        }
        return r;
    }
    // PostgreSQL: the update takes the row's write lock and gives the new
    // values back, one round trip under the lock instead of two.
    q.setSQL(sqlAvancarContadoresPg(painel, false, dono != nullptr));
    vincularDono(q, dono);
    q.open();
    if (q.eof()) throw Excecao(semRegistroDoContador());
    const TNumeroNotaFiscal r = comoNumero(q.campo(0).asLargeInt(), q.campo(1).asLargeInt(), painel);
    // Every returned row is read, so the statement is finished before the next one.
    while (!q.eof()) q.next();
    return r;
}

std::shared_ptr<const db::RespostaAdiada> enfileirarNumeroNotaFiscal(db::Conexao& conexao, bool painel,
                                                                     const TDonoDoNumero* dono) {
    if (!conexao.emTransacao() || conexao.motor() != db::Motor::PostgreSQL)
        throw Excecao(QStringLiteral("A numeração do lançamento no servidor exige o PostgreSQL e uma transação aberta."));
    db::Query q(conexao);
    q.setSQL(sqlAvancarContadoresPg(painel, true, dono != nullptr));
    vincularDono(q, dono);
    return q.enfileirarComResposta();
}

QString numeroDoContadorNoServidor() { return QStringLiteral("current_setting('kelv.lancamento')"); }

TNumeroNotaFiscal numeroDaResposta(const db::RespostaAdiada* resposta, bool painel) {
    if (!resposta || !resposta->chegou)
        throw Excecao(QStringLiteral("O número do lançamento não foi devolvido pelo banco de dados."));
    if (resposta->nulo || resposta->textos.size() < 3) throw Excecao(semRegistroDoContador());
    const TNumeroNotaFiscal r = comoNumero(resposta->valor, resposta->textos.at(1).toLongLong(), painel);
    // What the server wrote in the sale's rows is what the till keeps and prints.
    if (resposta->textos.at(2) != r.numero)
        throw Excecao(QStringLiteral("O banco de dados numerou o lançamento como \"%1\", e não como \"%2\".")
                          .arg(resposta->textos.at(2), r.numero));
    return r;
}

// --- due days of a customer ------------------------------------------------------

TVencimentoCliente PegaVencimento(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select nrDiaVenc, nrDiaVenc2, dsPublicoPrivado from Cliente {NOLOCK} "
                            "Where cdPessoa = :COD_PESSOA"));
    q.param(QStringLiteral("COD_PESSOA"), cdPessoa);
    q.open();
    TVencimentoCliente r;
    // The kind is read as the crediário reads it (NULL or blank is "I", also
    // with no Cliente row); the screen keeps its first character.
    r.tipoVencimento = tipoDeVencimentoDoCliente(q.eof() ? QString()
                                                         : q.campo(QStringLiteral("dsPublicoPrivado")).asString())
                           .left(1);
    if (q.eof()) return r;
    r.nrDiaVenc = q.campo(QStringLiteral("nrDiaVenc")).asInteger();
    r.nrDiaVenc2 = q.campo(QStringLiteral("nrDiaVenc2")).asInteger();
    return r;
}

// --- loaded launches -------------------------------------------------------------

namespace {

QString semEspacosADireita(const QString& texto) {
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1).isSpace()) --n;
    return texto.left(n);
}

} // namespace

QStringList retornarListaDeNumeros(const QString& tipo, const TLista<TPedido>* pedidos,
                                   const TLista<TPrevenda>* prevendas) {
    QStringList numeros;
    if (tipo == QLatin1String("pedido") || tipo == QLatin1String("os")) {
        if (pedidos)
            for (const TPedido* p : *pedidos) numeros << semEspacosADireita(p->_numero);
    } else if (tipo == QLatin1String("prevenda") || tipo == QLatin1String("prevendaOS")) {
        if (prevendas)
            for (const TPrevenda* p : *prevendas) numeros << semEspacosADireita(p->_numero);
    }
    return numeros;
}
