#pragma once
// Maintenance contracts of customers (installations that keep them) and the
// preventive technical visits (table Chamado) opened for a contract, without
// a window. The questions are the form's; the visits of every customer the
// operator accepted are then written in one short transaction.

#include "customers/CadastroCliente.h"

#include <QDate>
#include <QString>

#include <vector>

namespace db {
class Conexao;
}

// The dates of `visitas` visits. Customer types 2 and 3: the first of
// 1 March, 1 June, 1 September, 1 December after `hoje`, then every three
// months. Other types: the whole days of (fim - inicio) / visitas added to a
// running date that starts at `inicio` and goes back to the first of its
// month each time; a date past `fim` becomes `fim`.
std::vector<QDate> datasDasVisitas(int tipoCliente, int visitas, const QDate& inicio, const QDate& fim,
                                   const QDate& hoje);

// Open preventive calls (dsStatus "A", dsTipo "P") of the customer whose
// technician is an employee.
bool possuiChamadosAbertos(db::Conexao& conexao, int cdPessoa);

struct TClienteDoTipo {
    int cdPessoa = 0;
    QString nome;
    int cdTipo = 0;
};
// The other customers of the type, by code.
std::vector<TClienteDoTipo> outrosClientesDoTipo(db::Conexao& conexao, int cdTipo, int cdPessoa);

struct TVisitasDoCliente {
    int cdPessoa = 0;
    QString nome;
    int cdTecnico = 0;
    std::vector<QDate> datas;
    // The customer had no open call when the till looked, so the operator
    // was not asked: the store opens none while another till's are there.
    bool semChamadosAbertos = false;
};
// Inserts the visits as open preventive calls ("Visita preventiva" at
// 8:00:00), numbered the highest cdChamado plus one under the numbering lock,
// in one transaction. A customer looked at without open calls that has some
// under the lock (another till opened them since): Excecao with
// mensagemChamadosDeOutroCaixa and nothing stored. Rolls back and throws on
// any failure.
void gravarChamados(db::Conexao& conexao, const std::vector<TVisitasDoCliente>& visitas);
QString mensagemChamadosDeOutroCaixa(const QString& nome);
// The same as one keyed write (incluirUmaVez, the reference being the first
// customer's code): `operacao`, kept by the form while the visits are in
// doubt, commits with them, so a COMMIT whose answer is lost is settled by
// the key (Gravada, NaoGravada, EmDuvida) and never opened twice by a retry.
// Throws as above.
TInclusaoCliente abrirChamadosUmaVez(db::Conexao& conexao, const std::vector<TVisitasDoCliente>& visitas,
                                     db::Operacao& operacao);
// The visits as the operator reads them, with the article: "a abertura dos
// chamados técnicos do cliente X" (and "… e de mais N cliente(s)").
QString aberturaDosChamados(const std::vector<TVisitasDoCliente>& visitas);

struct TTecnico {
    QString nome;
    int codigo = 0;
};
// Active employees whose role is VENDEDOR, CAIXA, MECANICO or TÉCNICO (in any
// case; TÉCNICO with or without its accent), by name.
std::vector<TTecnico> listarTecnicos(db::Conexao& conexao);

struct TEquipamento {
    QString modelo;
    int nrObjeto = 0;
};
std::vector<TEquipamento> listarEquipamentos(db::Conexao& conexao);
