#pragma once
// Clears the data layer's hooks for one test and gives back what was installed before (the
// script language installs its own when it is linked in), so tests see plain records.

#include "data/DataHooks.h"
#include "data/MadlibHook.h"

class DataHookGuard {
 public:
  DataHookGuard()
      : m_madlib(MadlibHook::s_fn),
        m_expression(ExpressionHook::s_fn),
        m_scripts(ScriptSectionHook::s_fn),
        m_paragraph(ParagraphHook::s_fn),
        m_make(EvalContextHook::s_make),
        m_push(EvalContextHook::s_push),
        m_pop(EvalContextHook::s_popIfTop),
        m_save(PermaflagsSaveHook::s_fn) {
    MadlibHook::Reset();
    ExpressionHook::Reset();
    ScriptSectionHook::Reset();
    ParagraphHook::Reset();
    EvalContextHook::Reset();
    PermaflagsSaveHook::Reset();
  }
  ~DataHookGuard() {
    MadlibHook::s_fn = m_madlib;
    ExpressionHook::s_fn = m_expression;
    ScriptSectionHook::s_fn = m_scripts;
    ParagraphHook::s_fn = m_paragraph;
    EvalContextHook::s_make = m_make;
    EvalContextHook::s_push = m_push;
    EvalContextHook::s_popIfTop = m_pop;
    PermaflagsSaveHook::s_fn = m_save;
  }
  DataHookGuard(const DataHookGuard&) = delete;
  DataHookGuard& operator=(const DataHookGuard&) = delete;

 private:
  MadlibHook::Fn m_madlib;
  ExpressionHook::Fn m_expression;
  ScriptSectionHook::Fn m_scripts;
  ParagraphHook::Fn m_paragraph;
  EvalContextHook::MakeFn m_make;
  EvalContextHook::PushFn m_push;
  EvalContextHook::PopIfTopFn m_pop;
  PermaflagsSaveHook::Fn m_save;
};
