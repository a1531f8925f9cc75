#pragma once
// Database look-ups and list fillers of the shared utility unit.
//
// Each look-up runs one query of its own on the connection given (callers
// pass DModulo->Conexao) and opens no transaction. A look-up that finds no row
// answers an empty text, 0 or false. Database errors go on to the caller as
// db::ErroBanco.

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;

// --- look-ups ----------------------------------------------------------------

// The installation is a bookstore (Configuracao.livraria).
bool isLivraria(db::Conexao& conexao);

// Whether the issuer numbers its panel tickets: its CNPJ is one of `cnpjs`,
// the installation's list of panel issuers (a setting; empty by default, so
// no issuer numbers them). CNPJs are compared by their digits only, whatever
// the punctuation; a CNPJ without digits never matches.
bool usaSequenciaPainel(const QString& cnpj, const QStringList& cnpjs);

// Plate or serial number of the customer's object linked to a pre-sale.
QString retornarPlacaSerieObjeto(db::Conexao& conexao, int nrOrcamento);

// Name of the database a connection string points at, read on a connection
// of its own (so outside any transaction), closed again before returning.
// Relative SQLite file names are taken from `pastaBase`. Connection failures
// go on to the caller as db::ErroBanco. Every wait of it is bounded: the
// opening by the connection's time-out, the read by `tempoDeComando` (ms; the
// caller's connection's; 30 s when it has none), so a server that stops
// answering is told instead of holding the login.
QString pegaNomeBancoDados(const QString& stringConexao, const QString& pastaBase = QString(), int tempoDeComando = 0);

// Whether the person has an NF-e launch (Lancto.dsModelo "55") in the current
// month of the server's clock: launch types of status "C" (TpLancto.dsStatus)
// by issue date, of status "D" by the date of entry or exit.
bool clienteTemNFeNoMes(db::Conexao& conexao, int cdPessoa);

// The customer (Pessoa.Ser "C") with this CPF (11 digits, P_Fisica.dsCPF) or
// CNPJ (any other count of digits, P_Juridica.CGC), whatever the punctuation
// of the argument and of the stored value: its name without "|", then "|",
// then its code. Empty when the argument holds no digit or nothing is found.
QString buscarClientePeloCpfCnpj(db::Conexao& conexao, const QString& cpfCnpj);
// SQL for a stored CPF or CNPJ column without its punctuation (another
// program may keep "123.456.789-09"), the same on every engine: compare it
// with the digits.
QString digitosDaColuna(const QString& coluna);

// Code "|" name of the person; only "|" when the person does not exist.
QString buscarClientePeloCodigo(db::Conexao& conexao, int codigo);

// Name of the person of that code (given as text).
QString retornarNomePessoa(db::Conexao& conexao, const QString& codigo);

// The discount limit in % (Configuracao.dsPorcDesconto).
double retornarPorcentagemDesconto(db::Conexao& conexao);

// The server's date and time.
QDateTime pegaDataHoraBanco(db::Conexao& conexao);

// The company name (Configuracao.nmEmpresa of the first row).
QString retornarNomeEmpresa(db::Conexao& conexao);

// --- lists -------------------------------------------------------------------
// A check list is a QListWidget marked with tornarListaDeMarcacao: the items
// it receives are checkable (unchecked). After a fill a combo box has no item
// selected; an editable one keeps the text typed in it.

inline constexpr char PROPRIEDADE_LISTA_DE_MARCACAO[] = "listaDeMarcacao";
void tornarListaDeMarcacao(QListWidget* lista);
bool eListaDeMarcacao(const QListWidget* lista);

// Empties the box, opens the query and adds the first column of every row;
// the query is closed. True when there were rows.
bool preencherListaComConsulta(db::Query& consulta, QComboBox* combo);
bool preencherListaComConsulta(db::Query& consulta, QListWidget* lista);

// Opens the query. With rows: n is cut to the number of columns, the box is
// emptied and every row adds its first n columns joined by " | "; true.
// Without rows: a combo box is cleared, a list keeps its items; false. The
// query is closed.
bool preencherListaComColunas(db::Query& consulta, QComboBox* combo, int n);
bool preencherListaComColunas(db::Query& consulta, QListWidget* lista, int n);

// Fills the combo with "name | code" of the active employees, ordered by name;
// with somenteVendedores only the roles VENDEDOR, CAIXA, OPERADOR DE CAIXA and
// ATENDENTE.
void preencherComboFuncionarios(db::Conexao& conexao, QComboBox* combo, bool somenteVendedores);

// --- duplicata report ----------------------------------------------------------

// The duplicata report of a stored sale: one bill per open instalment of the
// launch, shown in a modal preview. The report itself is built elsewhere and
// installed with definirRelatorioDuplicatas; until then the routine answers
// that it is not available.
class IRelatorioDuplicatas {
public:
    virtual ~IRelatorioDuplicatas() = default;

    // The open instalments of a launch, with the columns the report reads
    // (dsLancamento, cdPessoa, dsDocumento, vlValor: the instalment's open
    // value, dtVencimento, dsObservacao, total: the launch total), ordered by
    // instalment. Parameters: cdPessoa (the recipient's code), LANCTO (the
    // launch number) and STATUS (the launch status). A NULL part of an amount
    // counts as zero. An instalment is open when it still owes a cent
    // (parcela::devidoAcimaDeZero), as the settlement charges it; a cancelled
    // launch (lancamento::linhaNaoCancelada) has no bill to print, whatever
    // instalments another program left of it.
    static QString sqlParcelasEmAberto();

    // Runs sqlParcelasEmAberto with the parameters given; without rows shows
    // nothing, otherwise shows the report in a modal preview.
    virtual void mostrar(int cdPessoa, const QString& lancto, const QString& status) = 0;
};

// Installs the report (not owned; nullptr brings back the "not available"
// answer). Returns the one installed before.
IRelatorioDuplicatas* definirRelatorioDuplicatas(IRelatorioDuplicatas* relatorio);

// The sale screen passes the recipient's code, the launch number and its status.
void mostrarRelatorioDuplicatas(int cdPessoa, const QString& lancto, const QString& status);

// Why a search text is refused before any SQL runs (empty when it can be
// searched): a NUL character, or more than `tamanhoMaximo` characters (what
// the searched field holds).
QString recusaTextoDePesquisa(const QString& texto, int tamanhoMaximo);
