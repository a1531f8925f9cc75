/*
 * Gathers the schema migrations, each defined as a constant in namespace db, into one list in
 * ascending version order. A new migration needs both an extern declaration and an entry in the
 * list: with the declaration alone it still compiles but is never handed to callers of
 * migracoes().
 */
#include "platform/db/Esquema.h"

namespace db {

// A namespace-scope const has internal linkage by default, so the defining file must say extern
// too, as V001 does, or linking fails. Numbers may have gaps: 4 follows 1 here.
extern const Migracao V001_FUNDACAO;
extern const Migracao V004_INVENTARIO;
extern const Migracao V006_DESTINATARIO;
extern const Migracao V007_CONSULTA_PRODUTO;
extern const Migracao V011_PAGAMENTO;
extern const Migracao V019_RELATORIOS;
extern const Migracao V027_ASSINATURA_PROGRAMA;
extern const Migracao V030_DOCUMENTOS_ARMAZENADOS;
extern const Migracao V031_CARTAO_TEF;
extern const Migracao V032_CADASTRO_CLIENTES;
extern const Migracao V033_PREVENDAS;
extern const Migracao V034_CHEQUES_CONTAS;
extern const Migracao V035_CREDIARIO;
extern const Migracao V037_TRANSPORTADORAS;
extern const Migracao V038_INDICES_CAIXA;
extern const Migracao V039_ITENS_TRANSPORTADORA;
extern const Migracao V041_NATUREZAS_OPERACAO;
extern const Migracao V042_BAIXA_PARCELAS;
extern const Migracao V043_JUROS_RECEBIMENTO;
extern const Migracao V046_INDICES_RESUMO_CAIXA;
extern const Migracao V047_OPERACOES_DE_CAIXA;
extern const Migracao V048_USO_PONTOS_E_JUNCAO;
extern const Migracao V049_DONO_DA_MARCA_EM_USO;
extern const Migracao V050_LOTES_DOS_ITENS;
extern const Migracao V051_DONO_DA_MARCA_DA_MESA;
extern const Migracao V052_PEDIDOS_VENDIDOS;
extern const Migracao V053_DONO_DA_JUNCAO;
extern const Migracao V054_RECIBO_DA_VENDA_COM_CREDITO;
extern const Migracao V055_CREDITO_BAIXADO_PELA_VENDA;

const std::vector<Migracao>& migracoes() {
    // Built on the first call, and only once even with concurrent callers. A namespace-scope list
    // could copy constants from other source files before their initialization had run. The vector
    // holds copies of them.
    static const std::vector<Migracao> lista = {
        V001_FUNDACAO,
        V004_INVENTARIO,
        V006_DESTINATARIO,
        V007_CONSULTA_PRODUTO,
        V011_PAGAMENTO,
        V019_RELATORIOS,
        V027_ASSINATURA_PROGRAMA,
        V030_DOCUMENTOS_ARMAZENADOS,
        V031_CARTAO_TEF,
        V032_CADASTRO_CLIENTES,
        V033_PREVENDAS,
        V034_CHEQUES_CONTAS,
        V035_CREDIARIO,
        V037_TRANSPORTADORAS,
        V038_INDICES_CAIXA,
        V039_ITENS_TRANSPORTADORA,
        V041_NATUREZAS_OPERACAO,
        V042_BAIXA_PARCELAS,
        V043_JUROS_RECEBIMENTO,
        V046_INDICES_RESUMO_CAIXA,
        V047_OPERACOES_DE_CAIXA,
        V048_USO_PONTOS_E_JUNCAO,
        V049_DONO_DA_MARCA_EM_USO,
        V050_LOTES_DOS_ITENS,
        V051_DONO_DA_MARCA_DA_MESA,
        V052_PEDIDOS_VENDIDOS,
        V053_DONO_DA_JUNCAO,
        V054_RECIBO_DA_VENDA_COM_CREDITO,
        V055_CREDITO_BAIXADO_PELA_VENDA,
    };
    // The reference stays valid until static destruction at program exit, and all callers share
    // this one vector.
    return lista;
}

} // namespace db
