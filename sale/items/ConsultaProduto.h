#pragma once
// The product look-up of item entry (ADOSPQryProduto): a typed or scanned
// code becomes the product row the item chain reads. On SQL Server it runs
// the shared database's procedure QZT_Consultar_Produto_Emissor; on SQLite
// and PostgreSQL an equivalent query returns the same columns (those of
// lerLinhaProduto). Also here: which road a code takes (bar code, internal
// reference, product code, scale label) and what a scale label carries.

#include "core/PerfilInstalacao.h"
#include "fiscal/item/ContextoItem.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class Conexao;
enum class Motor;
}

// Search modes of the look-up (@TIPO).
enum ModoConsultaProduto : int {
    porCodigoBarras = 1,
    porReferenciaInterna = 2,
    porCodigoProduto = 3,
};

// Fiscal item-type lists (@DSTIPOITEM).
inline QString tiposItemVenda() { return QStringLiteral("00,01,04,09,"); }
inline QString tiposItemVendaEmissorRestrito() { return QStringLiteral("00,04,09,"); }
inline QString tiposItemTodos() { return QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99"); }

// --- roads and scale labels -------------------------------------------------------

// The road a code takes in item entry.
struct TRoteiroConsulta {
    QString codigoProcura;        // what is looked up
    int modo = porCodigoProduto;  // ModoConsultaProduto
    bool etiquetaBalanca = false; // a scale label: its quantity comes from the code
};

// A scale label: 13 digits beginning with "2" (EAN-13 of restricted
// circulation). The product is the first 7 characters; characters 8 and 9
// are the integer part of the value and 10 to 12 its thousandths; the 13th
// (check digit) is ignored. Shorter codes beginning with "2", such as an
// 8-digit EAN, are ordinary bar codes.
bool isEtiquetaBalanca(const QString& codigo);
// The label's value (kilograms, or the price / 10); 0 when not a label.
double valorEtiquetaBalanca(const QString& codigo);

// The road of a code typed in a code field, by its length and the
// installation's switches: "by reference" is procurarProdutoPelaReferenciaInterna
// or codigoPelaReferencia.
//   scale label (not semEtiquetaBalanca, nor by reference)     -> first 7, bar code;
//   7 or more (not by reference)                               -> bar code;
//   exactly 13                                                 -> bar code;
//   7 or more                                                  -> internal reference;
//   6 or fewer by reference                                    -> internal reference;
//   6 or fewer                                                 -> product code.
TRoteiroConsulta escolherRoteiroConsulta(const QString& codigo, const PerfilInstalacao& perfil);

// The quantity a scale label carries: the weight for a weight label, or for
// a price label (vTipoCodigoBalanca 1) the price on the label (value x 10)
// divided by the product's price, rounded to three places on the exact
// quotient (a half away from zero). A price label of a product without a
// price (vlPreco <= 0) cannot be read: the operator is told and the answer
// is empty. Also empty when the code is not a label.
std::optional<double> quantidadeEtiquetaBalanca(const QString& codigo, int vTipoCodigoBalanca, Currency vlPreco);

// --- the look-up ------------------------------------------------------------------

// The statement of the look-up on an engine for a search mode. SQL Server:
// the procedure, parameters :CDPRODUTO, :TIPO, :DSTIPOITEM, :ATIVO, which
// returns the product row. SQLite and PostgreSQL: the query of that road,
// parameters :CDPRODUTO (an integer for the product code), :DSTIPOITEM and
// :ATIVO, which returns the product code (cdProduto) of the first match; the
// row then comes from lerLinhaProduto.
QString sqlConsultaProduto(db::Motor motor, int modo);
// SQLite and PostgreSQL: the product row (sqlLinhaProduto's columns) of the
// first match of sqlConsultaProduto's query, in one statement (one round
// trip), with the same parameters; no row when nothing matches.
QString sqlConsultaLinhaProduto(db::Motor motor, int modo);
// sqlConsultaLinhaProduto's row, and when the product is a kit its
// components after it, each row as sqlComponentesKitComLinha gives it for
// :DSTIPOITEMKIT and :ATIVOKIT; the column parteDoKit is 0 on the product's
// rows, 1 on its components'.
QString sqlConsultaLinhaProdutoComKit(db::Motor motor, int modo);
// SQLite and PostgreSQL: a kit's components (viewMontagemProdutos) each with
// its product row (sqlLinhaProduto's columns, then cdProdFormula, nrQtd,
// vlItemVarejo, vlItemAtacado and encontrado: 1 when the look-up by product
// code would find it), in the order of the components' codes; parameters
// :CODIGO (the kit), :DSTIPOITEM and :ATIVO.
QString sqlComponentesKitComLinha(db::Motor motor);

// The longest code a look-up takes (bar codes, references); a longer one, or
// one with a NUL character, is refused before any SQL.
inline constexpr int TAMANHO_CODIGO_PESQUISA = 30;

class TConsultaProduto {
public:
    explicit TConsultaProduto(db::Conexao& conexao);

    // Runs the look-up (no message); true when a product was found, which
    // becomes the current row. A code this look-up found a kit for before
    // brings the kit's components with it, read as componentesDoKit reads
    // them for every item type and active products. A miss clears the
    // current row. Database errors go to the caller.
    bool consultar(const QString& codigoProcura, const QString& tipoItem, int pesquisarPor,
                   const QString& ativos = QStringLiteral("S"));

    // selecionarProduto of item entry: the look-up; the product code, or ''
    // with "Produto não encontrado!" (caption "Atenção", Enter as Tab off
    // around the box) when nothing was found.
    QString selecionarProduto(const QString& codigoProcura, const QString& tipoItem, int pesquisarPor,
                              const QString& ativos = QStringLiteral("S"));

    // A kit's components (TComponenteKit) with their rows in one statement:
    // a component's row as the look-up by product code would find it with
    // these item types and active flag. Nothing on SQL Server, whose look-up
    // is its procedure (nullopt). For every item type and active products,
    // the components that came with the current row's kit: no statement.
    // Leaves the current row alone; database errors go to the caller.
    std::optional<std::vector<TComponenteKit>> componentesDoKit(int codigoKit, const QString& tipoItem,
                                                                const QString& ativos = QStringLiteral("S"));

    // The current row (the product found last); null after a miss.
    const TLinhaProduto* produto() const { return encontrado_ ? &linha_ : nullptr; }
    QString cdProduto() const { return encontrado_ ? QString::number(linha_.cdProduto) : QString(); }

private:
    db::Conexao& conexao_;
    TLinhaProduto linha_;
    bool encontrado_ = false;
    // The components of the kit in the current row, when they came with it.
    std::optional<std::vector<TComponenteKit>> componentesDaLinha_;
    // The codes (road and code) found as kits, whose look-up brings the
    // components; a bound on what a day of sales keeps.
    QSet<QString> codigosDeKit_;
    static constexpr qsizetype MAXIMO_CODIGOS_DE_KIT = 4096;
};
