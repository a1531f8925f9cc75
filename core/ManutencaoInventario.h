#pragma once
// The inventory maintenance of the sale screen's creation: the database's
// inventory objects brought up to date and the monthly stock snapshot.
//
// Every start checks the two cost columns of Ite_Inventario and, for the
// month before the server date, takes one snapshot of the products' stock and
// costs (a header row in Inventario, one Ite_Inventario row per product) when
// none was taken yet.
//
// On SQL Server the snapshot is the stored procedure SP_INVENTARIO, which this
// program keeps in the database in two forms: the "error-list" form, written
// before the snapshot (each product inserted alone; a product whose numbers do
// not fit goes to InventarioProdutoErro and is inserted again at the end with
// its numbers in scientific notation zeroed), and the "guarded" form, written
// over it at the end of the creation. On a database without the procedure the
// first start creates a simple form (one INSERT ... SELECT).
//
// On SQLite and PostgreSQL (our own databases) there is no procedure: the
// snapshot is taken by TManutencaoInventario::tirarInstantaneo, which does the
// error-list form's work row by row, and the header and the rows are written
// in one transaction.

#include <QString>
#include <functional>

namespace db {
class Conexao;
}

// The inventory maintenance of the sale screen's creation: the monthly stock
// snapshot and the rewrite of its stored procedure. Until one is installed
// the form's creation skips both and says so in the program's log.
class IManutencaoInventario {
public:
    virtual ~IManutencaoInventario() = default;
    virtual void gerarInventarioMensal() = 0;
    virtual void atualizarProcedimentoInventario() = 0;
};

// The snapshot key of the month before the server date ("dd/mm/yyyy"): the
// month without leading zero followed by the four-digit year, as a number
// (15/03/2023 gives 22023, 15/01/2024 gives 122023). Throws Excecao ("'x' não
// é um valor inteiro válido") when the day/month/year text holds no number.
int chaveInventarioMensal(const QString& dataServidor);

// The SQL Server statements of the maintenance, exactly as sent.
namespace sqlInventario {
// Adds NRCUSTOFINAL_V and NRCUSTOFINAL_A (MONEY NOT NULL DEFAULT 0) to
// Ite_Inventario when NRCUSTOFINAL_V is missing; one batch.
QString verificarColunasCusto();
// A row when SP_INVENTARIO exists.
QString procedimentoExiste();
// The first form, written when the procedure does not exist.
QString criarProcedimento();
// The error-list form, written over the existing procedure before the
// snapshot.
QString procedimentoComListaDeErros();
// The guarded form, written over it at the end of the creation.
QString procedimentoProtegido();
// Runs the procedure (parameters :ANO and :DSALTERACAO).
QString executarProcedimento();
// Whether this month's snapshot exists (parameter :ANO).
QString instantaneoExiste();
// The snapshot's header row (parameter :ANO).
QString gravarCabecalho();
} // namespace sqlInventario

class TManutencaoInventario : public IManutencaoInventario {
public:
    // The server date as "dd/mm/yyyy" (the sale screen's dataServidor).
    using DataServidor = std::function<QString()>;

    TManutencaoInventario(db::Conexao& conexao, DataServidor dataServidor);

    // The column check, the procedure's error-list form (SQL Server), and the
    // snapshot of the month before the server date unless Inventario already
    // has it. A header that cannot be written shows "Não foi possível
    // completar rotina de inventário!" and no snapshot is taken (a later
    // start tries again). Other database failures are thrown.
    // On SQLite and PostgreSQL the database this program created is first
    // brought up to date (its migrations), so the inventory tables and
    // columns exist before they are used.
    void gerarInventarioMensal() override;
    // SQL Server: writes the guarded form of SP_INVENTARIO. Nothing to do on
    // the other engines.
    void atualizarProcedimentoInventario() override;

    // SQLite and PostgreSQL: the procedure's work for the snapshot `ano`,
    // on the connection as it stands (the caller holds the transaction).
    // Each product from code 1 on whose rate (Aliquotas) is not a service
    // gets one Ite_Inventario row: quantities, average cost and the numbers
    // from the final costs on at three decimals (the latter 0 when empty),
    // purchase and sale prices, IPI, freight and the poverty-fund flag as
    // they are, DTDATA the server's date and time. A product with a number
    // of 10 000 000 or more among those kept at three decimals goes to
    // InventarioProdutoErro; when this snapshot has such products they are
    // inserted again at the end, their floating-point numbers written in
    // scientific notation (six significant digits: 1 000 000 and more, or
    // below 0,0001) replaced by 0.
    static void tirarInstantaneo(db::Conexao& conexao, int ano, const QString& dsAlteracao);

private:
    void verificarColunasCusto();

    db::Conexao& conexao_;
    DataServidor dataServidor_;
};
