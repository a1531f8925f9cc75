#pragma once
// Fiscal rate and code look-ups shared by the sale screen and the NF-e forms:
// the internal, interstate and poverty-fund (FCP) ICMS rates of a state, the
// destination state's share of the rate difference (DIFAL) by year, and the
// CFOP checks. None of them keeps state between calls.

#include "core/NotaEletronica.h"   // siglaEstado

#include <QString>
#include <functional>

namespace db {
class Conexao;
}

// --- rates ---------------------------------------------------------------------

// Estado.nrICMS of the state (its row in any case); 0 when the state has no row or the column is
// null. Database errors go to the caller. The form without a connection uses
// DModulo->Conexao.
double retornarAliquotaInternaUF(db::Conexao& conexao, const QString& uf);
double retornarAliquotaInternaUF(const QString& uf);
// Estado.aliqCombatePobreza of the state; 0 when the state has no row or the
// column is null.
double retornarAliquotaFCP(db::Conexao& conexao, const QString& uf);
double retornarAliquotaFCP(const QString& uf);

// The 21 states of the North, the Northeast, the Centre-West and ES (exact
// comparison: upper case, no trimming).
bool isUFNorteNordesteCentroOesteES(const QString& uf);

// The interstate ICMS rate: 4 for imported goods (origin 1, 2, 3 or 8, the
// first character of the tax situation); otherwise 12 from an issuer of the
// northern group, and from the South and Southeast 7 into the northern group
// and 12 elsewhere. A situation whose first character is no digit throws
// Excecao.
double retornarAliquotaInterestadual(const QString& ufDestinatario, const QString& ufEmitente, const QString& cst);

// Destination state's share of the ICMS rate difference on the date
// ("dd/mm/yyyy"): 40 up to 2016, 60 in 2017, 80 in 2018, 100 from 2019 on.
// A text that is no date throws Excecao.
double retornarPercentualDifalDestino(const QString& data);

// --- CFOP ----------------------------------------------------------------------

// The issuer's state: Configuracao.dsUF of the row of code 1 (the row the
// shift reads), by siglaEstado, read on the shop's connection; empty when
// the row is missing.
QString retornarUFConfiguracao(db::Conexao& conexao);

// Whether the CFOP is a four-character code of the CFOP table, read on the
// shop's connection (inside its transaction, when one is open). The CFOP is
// bound as a parameter.
bool existeCFOP(const QString& cfop, db::Conexao& conexao);

// What validarCFOP does around its message: the Enter-as-Tab hook off and on
// again, and the focus back to the NF-e tab's CFOP edit (only when asked).
// Empty functions are skipped.
struct GanchosValidacaoCFOP {
    std::function<void()> desligarEnterComoTab;
    std::function<void()> ligarEnterComoTab;
    std::function<void()> focarCFOP;
};

// True when the CFOP may be used on the item: not empty, four characters,
// an entry CFOP (1, 2, 3) only on an entry note and an exit CFOP (4, 5, 6)
// only on an exit note, a state CFOP (1, 5) only inside the issuer's state
// and an interstate one (2, 6) only outside it, and registered in the CFOP
// table. Otherwise False with the reason in mensagem, shown in a warning box
// ("Atenção"); with focarCFOP the CFOP edit gets the focus after the box.
bool validarCFOP(const QString& cfop, bool notaDeEntrada, const QString& ufDestinatario, QString& mensagem,
                 db::Conexao& conexao, bool focarCFOP, const GanchosValidacaoCFOP& ganchos = {});
