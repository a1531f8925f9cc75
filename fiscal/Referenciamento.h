#pragma once
// The documents an NF-e refers to, without a window: the IBGE code of a
// state, the list of document models, the grid row of a referenced document
// and its record, the rules that refuse a reference, and the database search
// of a stored launch. The form is sale/nfe/FrmReferenciamento.h.

#include "core/Objetos.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;

namespace db {
class Conexao;
}

// The two-digit IBGE code of a federative unit ("RN" 24, "DF" 53); 0 for a
// text that is none of the 27 codes (upper case, no blanks).
int retornarCodigoIBGEUF(const QString& uf);
// The 27 codes "AC" to "TO" in alphabetical order.
QStringList ufsDoBrasil();
// The 27 document models in the order the referenced documents offer them.
QStringList modelosDocumento();
// Appends them to the combo's items (items already there stay).
void preencherModelosDocumento(QComboBox* lista);

namespace referencias {

// Grid columns.
enum Coluna {
    ColItem = 0, ColLancamento, ColValor, ColEmissao, ColModelo, ColSerie, ColChave, ColTipoEmissao, ColCnpjCpf,
    ColIE, ColIBGE, ColCredito, ColTipoEmitente, ColTipoOperacao, ColPessoa, TotalColunas
};
QStringList titulosDaGrade();
// The item cell: the row number in three digits.
QString numeroDoItem(int linha);

// The record of one grid row (cells missing count as empty).
std::unique_ptr<TNotaReferenciada> notaDaLinha(const QStringList& celulas);

// Before a search or a typed document: "Complementar" (nature 8) takes one
// reference only. Empty when the reference may be added, else the message.
QString recusaDeReferencia(const TLista<TNotaReferenciada>* lista, int natureza);

// Typed documents: 0 "NF-e ou NFC-e", 1 "Cupom Fiscal", 2 "NF Formulário
// Contínuo".
struct DocumentoDigitado {
    int tipo = 0;
    QString chave;
    QString cupom;
    QString modelo;
    QString serie;
    QString codigoUF;    // the IBGE code shown
    QString numero;
    QString emissao;     // AAMM
    QString cnpjCpf;
};
bool camposObrigatoriosPreenchidos(const DocumentoDigitado& d);
// The grid row of a typed document. credito: "Sim"/"Não" when the credit box
// is enabled, empty otherwise. A paper note is "Própria", or "Terceiro" for
// the natures whose document comes from the other party (2 and 9).
QStringList linhaDigitada(const DocumentoDigitado& d, int linha, const QString& credito, int natureza);

// A stored launch of the person with that number (models 55, 65 and 2D, not
// cancelled).
struct LancamentoReferenciavel {
    QString numero;
    QString status;
    Currency valor;
    QDate emissao;
    QString serie;
    QString modelo;
    QString chave;
    int pessoa = 0;
    QString uf;
    QString tipoEmissao;   // "Própria", "Terceiro" or empty
    QString ie;
    QString cnpjCpf;
    int tipoEmitente = 1;  // 0 supplier, 2 branch, 1 others
    int tipoOperacao = 1;  // 0 entry (CFOP 1, 2, 3), 1 exit
};
// Every such launch, the latest first, one per document (model, series and
// key): an NF-e and an NFC-e, or NF-e of two series, may share the number,
// and the number alone names none of them.
QList<LancamentoReferenciavel> buscarLancamentosReferenciaveis(db::Conexao& conexao, int pessoa,
                                                              const QString& numero);
// The question that names one of `n` documents of the number (model,
// series, emission and key).
QString perguntaDoDocumento(const LancamentoReferenciavel& l, int n);
// The row of a launch found. credito as in linhaDigitada.
QStringList linhaDoLancamento(const LancamentoReferenciavel& l, int linha, const QString& credito);
// Whether some stored launch carries the access key.
bool chaveNaBase(db::Conexao& conexao, const QString& chave);

} // namespace referencias
