#pragma once
// Small routines of the closing road that several parts of the sale screen
// read: whether the launch creates receivables, its operation type, the
// number the next stored sale will take, a customer's due-day settings and
// the numbers of the launches loaded into the sale. They work without a
// window on what they are given.

#include "core/Objetos.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Conexao;
struct RespostaAdiada;
}

// --- receivables -------------------------------------------------------------------

// What decides whether the launch creates receivables.
struct TSituacaoFinanceiro {
    bool abaNFe = false;                  // the NF-e tab is the active page
    bool temPedidos = false;              // listaDePedidos is not empty
    bool formularioDestinatario = false;  // the NF-e recipient form exists
    int tipoLancamento = 1;               // its launch type (RgTipo)
    bool gerarFinanceiro = false;         // "Gerar Financeiro" (CkbDuplicata) ticked
};

// True when the launch creates no receivables: on the sale tab exactly when
// orders are loaded; on the NF-e tab when the recipient form does not exist,
// for the launch types 0 (F5 Cupom Fiscal), 1 (F6 Pedido) and 3 (F8 Pedido
// de serviços), and for the other types unless "Gerar Financeiro" is ticked.
bool lancamentoSemFinanceiro(const TSituacaoFinanceiro& situacao);

// The operation-type text: "01 - emissao com pedido" with orders loaded,
// "02 - emissao com cupom" with coupons, "03 - venda" on the sale tab, and on
// the NF-e tab the text of the operation nature (0..11; empty otherwise).
// Its first two characters are the operation code (04: customer return).
QString getTipoOperacao(bool isNFC, bool temPedidos, bool temCupons, int natureza);

// --- launch number ----------------------------------------------------------------

struct TNumeroNotaFiscal {
    QString numero;           // six digits ("000000" format), or the pre-sale's number
    QString sequenciaPainel;  // three digits, only for a panel issuer without pre-sales
};

// The number the next stored sale will take. With pre-sales loaded: the first
// one's _numero unchanged, nothing read. Otherwise Sequencial.nrPedidos + 1
// (1 when it is empty) and, for a panel issuer, nrNotaD1 + 1. Nothing is
// advanced here (the store takes its number with reservarNumeroNotaFiscal).
// - bloquear (the store, inside its transaction): the counters are read under
//   the write lock held to the transaction's end (SQL Server UPDLOCK,
//   PostgreSQL FOR UPDATE, SQLite's BEGIN IMMEDIATE), so two tills never take
//   the same number; a failure goes on to the caller (db::ErroBanco, or
//   Excecao when the counter row is missing), so no sale is stored without
//   its number.
// - otherwise it only reads: no lock, and a failure gives empty texts.
TNumeroNotaFiscal getNumeroNotaFiscal(db::Conexao& conexao, const TLista<TPrevenda>* prevendas, bool painel,
                                      bool bloquear);

// The store's number, taken and counted in one step inside its transaction
// (which it requires: Excecao otherwise). With pre-sales loaded: the first
// one's _numero, nrPedidos untouched. Otherwise nrPedidos is advanced (a NULL
// counter gives 1) and its new value is the number, under the row's write
// lock held to the transaction's end. A panel issuer advances nrNotaD1 too,
// and without pre-sales gets its new value as sequenciaPainel.
// On PostgreSQL this is one statement (UPDATE ... RETURNING); SQL Server and
// SQLite (in the process: no round trip to save) read under the lock and then
// advance. A missing counter row stops
// the store (Excecao); database failures go on as db::ErroBanco.
// `dono`, when given (the sale's person and status): a number a launch of
// that person and status holds already (a sale from a pre-sale keeps the
// pre-sale's number, which the counter reaches later) is passed over, and the
// counter is left on the number taken; the panel still counts one note.
struct TDonoDoNumero {
    int cdPessoa = 0;
    QString status;
};
TNumeroNotaFiscal reservarNumeroNotaFiscal(db::Conexao& conexao, const TLista<TPrevenda>* prevendas, bool painel,
                                           const TDonoDoNumero* dono = nullptr);

// PostgreSQL, inside the transaction, without pre-sales: the same step sent
// without waiting, so the statements sent after it in the same flight take
// the number from the server (numeroDoContadorNoServidor) rather than from
// the till. Its answer gives the number with numeroDaResposta.
std::shared_ptr<const db::RespostaAdiada> enfileirarNumeroNotaFiscal(db::Conexao& conexao, bool painel,
                                                                     const TDonoDoNumero* dono = nullptr);
// The launch number as SQL, for the statements that follow
// enfileirarNumeroNotaFiscal in the same transaction (the same text as
// TNumeroNotaFiscal::numero).
QString numeroDoContadorNoServidor();
// The number the answer of enfileirarNumeroNotaFiscal holds. Refused
// (Excecao) when no answer came, the counter row is missing, or the number
// the server wrote differs from the one the till reads: the transaction must
// then be rolled back.
TNumeroNotaFiscal numeroDaResposta(const db::RespostaAdiada* resposta, bool painel);

// --- due days of a customer ------------------------------------------------------

struct TVencimentoCliente {
    int nrDiaVenc = 0;          // vNrDias
    int nrDiaVenc2 = 0;         // vnrdias2
    QString tipoVencimento;     // vTpVencimento: first character of dsPublicoPrivado
};

// Cliente.nrDiaVenc, nrDiaVenc2 and the first character of dsPublicoPrivado
// of the person; zeros and an empty type without a row (or for NULLs).
// Database errors go on to the caller.
TVencimentoCliente PegaVencimento(db::Conexao& conexao, int cdPessoa);

// --- loaded launches -------------------------------------------------------------

// For "pedido" or "os": the _numero of every order, right-trimmed; for
// "prevenda" or "prevendaOS": those of the pre-sales; empty for any other
// kind or a missing list. The numbers come unquoted: callers bind them as
// parameters, one placeholder each, never spliced into SQL.
QStringList retornarListaDeNumeros(const QString& tipo, const TLista<TPedido>* pedidos,
                                   const TLista<TPrevenda>* prevendas);
