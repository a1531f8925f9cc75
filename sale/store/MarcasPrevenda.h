#pragma once
// The pre-sale marks (Orcamento.dsEmUso) this till set and the comanda
// merges it made, one a line in a file beside the sale's mirror ("123" a
// mark, "J456" a merge). A mark is freed only by the till that set it: the
// load that set it (on a refusal), the screen's reset, the identification
// cancelled, or the next login of the same till when a stop left it behind
// (the replay re-claims what this file names as its own). A merge that never
// reached a sale is undone by the next login. A merge on its way to its
// COMMIT is a line "K<operation key>" (written before the COMMIT, replaced by
// its number once committed): a stop in between is settled by the key.

#include <QList>
#include <QString>

inline QString nomeEspelhoMarcasPrevenda() { return QStringLiteral("EspelhoKEMarcas.txt"); }
// The id the database records beside this till's marks (TDonoDaMarca): made
// once, at random, and kept in a file of its own in the till's folder.
inline QString nomeIdDasMarcas() { return QStringLiteral("EspelhoKEDono.txt"); }
// The id in `caminho`; with `criar`, made and written there when the file
// has none (throws Excecao when it cannot be written: no mark is set without
// it), else empty.
QString idDasMarcas(const QString& caminho, bool criar);

// The numbers in the file (none when it does not exist; a line of neither
// form is skipped).
QList<int> lerMarcasPrevenda(const QString& caminho);
QList<int> lerJuncoesPrevenda(const QString& caminho);
bool marcaPrevendaPropria(const QString& caminho, int numero);
// Adds the number (once) or takes it out (the file goes when it empties).
// Throw Excecao when the file cannot be written.
void acrescentarMarcaPrevenda(const QString& caminho, int numero);
void retirarMarcaPrevenda(const QString& caminho, int numero);
void acrescentarJuncaoPrevenda(const QString& caminho, int numero);
void retirarJuncaoPrevenda(const QString& caminho, int numero);
// The merges on their way (db::Operacao::texto() of each).
QStringList lerJuncoesEmCurso(const QString& caminho);
void acrescentarJuncaoEmCurso(const QString& caminho, const QString& operacao);
void retirarJuncaoEmCurso(const QString& caminho, const QString& operacao);
