#pragma once
// Interest and fines on a customer's overdue instalments, without a window:
// the list of open instalments due in a range, the surcharge of each one (a
// one-time fine plus simple daily interest over the days late) and the
// writing of the surcharges into Parcela.

#include "platform/money/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace db {
class Conexao;
struct Operacao;
}

// The width of Parcela.dsObservacao: a longer observation is refused, never cut.
inline constexpr int TAMANHO_OBSERVACAO = 200;
QString mensagemObservacaoLonga(const QString& documento);

// One instalment of the list, as the grid shows it.
struct TParcelaJuros {
    int parcela = 0;            // nrParcelas
    QString documento;
    Currency valor;
    Currency amortizado;
    Currency saldo;             // valor + acréscimo - amortizado - desconto
    QDate vencimento;
    Currency acrescimoGravado;  // vlAcrescimo as listed
    Currency desconto;          // as the grid holds it (the operator may change it)
    QString observacao;
    // The discount and the observation as listed: the save writes over these
    // only.
    Currency descontoListado;
    QString observacaoListada;
    int diasAtraso = 0;
    QString lancamento;
    QString status;   // as stored: part of the key the save writes the row by
    // The launch and the document as stored (another program may leave a
    // space after them): the key the save finds the row by; `lancamento` and
    // `documento` are what the screen shows.
    QString lancamentoGravado;
    QString documentoGravado;
    // The surcharge computed for this row; none until computed.
    bool calculado = false;
    Currency acrescimo;
};

// The balance Salvar leaves the instalment with, before the surcharge it
// adds: on a computed row whose discount the operator changed, its parts
// with that discount, to the cent as the balance is read; otherwise the
// listed balance (Salvar writes no other row, and stores nothing of a
// discount beyond what the row owes). The screen's balance and total and the
// printed simulation all show this.
Currency saldoQueOSalvarDeixa(const TParcelaJuros& p);

// What the instalment owes with its new surcharge (over the stored one as
// `p` holds it), at the cent the till charges: no discount goes beyond it.
Currency devidoComOAcrescimo(const TParcelaJuros& p);
// A computed row whose discount the operator changed beyond devidoComOAcrescimo:
// Salvar refuses it (mensagemDescontoAlemDoDevido).
bool descontoAlemDoDevido(const TParcelaJuros& p);

// Days late at the base date: base - due date in whole days, 0 when the
// instalment is not yet due.
int diasEmAtraso(const QDate& vencimento, const QDate& dataBase);

// fine = saldo × multa% / 100; interest = saldo × taxaDia% × dias / 100
// (simple: no compounding, the fine once); their exact sum to two decimals,
// halves away from zero on the decimal value (2 % of 50,25 is 1,01).
// Negative inputs count as 0.
Currency calcularAcrescimoJuros(Currency saldo, Currency multaPercentual, Currency taxaDiaPercentual, int dias);

// Computes every row (rows without a balance get 0). Throws Excecao
// ("Você precisa definir uma taxa de juros ou multa maior que zero!") when
// the rate and the fine are both zero.
void calcularJurosDasParcelas(QList<TParcelaJuros>& parcelas, Currency multaPercentual, Currency taxaDiaPercentual);

// The rate the screen starts with (Configuracao.nrJurosDia; 0 when empty).
double lerTaxaJurosDia(db::Conexao& conexao);

// The open instalments (balance above zero) of the customer, not of the
// customer's credit ("Y") nor of an agreement nor of a cancelled sale
// (lancamento::linhaNaoCancelada), due between `inicio` and
// `fim` (whole days; `fim` no later than `dataNegocio`), of one launch when
// `lancamento` is not blank; by due date and launch. Days late are counted
// at `dataNegocio`.
QList<TParcelaJuros> carregarParcelasJuros(db::Conexao& conexao, int cdPessoa, const QDate& inicio, const QDate& fim,
                                           const QDate& dataNegocio, const QString& lancamento = {});

// Writes the computed surcharges in one transaction: each computed row whose
// surcharge is above zero, or whose discount or observation differs from the
// listed one, adds its surcharge to the stored one and takes the row's
// discount and observation. A discount above what the row owes with its
// surcharge is refused before anything is written (mensagemDescontoAlemDoDevido).
// A row adding a surcharge to one already above zero is first put to `confirmarSoma` with the surcharge stored now (read
// again at the save, never the listed one): false leaves that row alone.
// Each write states the surcharge it was read with, and the amortised
// amount, the discount and the observation the row was listed with; an
// instalment that no longer matches (paid, amortised, given a surcharge or
// a discount or a note by another till meanwhile, or gone) rolls
// the whole write back with Excecao (mensagemParcelaMudou). Returns the rows
// written. The transaction's first write is the key of `operacao` (none: one
// of its own); a COMMIT without answer is ErroCommitEmDuvida.
int gravarAcrescimosJuros(db::Conexao& conexao, int cdPessoa, const QList<TParcelaJuros>& parcelas,
                          const std::function<bool(const TParcelaJuros&)>& confirmarSoma,
                          db::Operacao* operacao = nullptr);

// `oQueMudou`: what of the instalment is no longer as listed ("o valor passou
// de R$ 100,00 para R$ 150,00", "foi paga"...).
QString mensagemParcelaMudou(const QString& documento, const QString& oQueMudou);

// A discount above what the instalment owes with its new surcharge.
QString mensagemDescontoAlemDoDevido(const QString& documento, Currency desconto, Currency devido);
// The same, told as the discount is typed (nothing is being saved).
QString mensagemDescontoAlemDoDevidoNaGrade(const TParcelaJuros& p);

// The question for a row that already holds a surcharge.
QString perguntaAcrescimoExistente(const TParcelaJuros& p);
