#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "runtime/Conv.h"
#include "runtime/Value.h"

namespace orv::rt {

/// A callable value. Called with an argument array: missing arguments arrive as null, extras are ignored.
class Function : public Object {
 public:
  virtual Value invoke(Args args) = 0;
  /// Whether two function values call the same target; plain closures are the same only as themselves.
  [[nodiscard]] virtual bool sameAs(const Function& other) const { return this == &other; }
  [[nodiscard]] const ClassInfo* classInfo() const override;
  [[nodiscard]] std::string textForm() const override { return "<function>"; }

 protected:
  Function() : Object(ObjKind::Function) {}
};

namespace detail {

template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class C, class R, class... P>
struct CallableTraits<R (C::*)(P...) const> {
  using Ret = R;
  using Params = std::tuple<P...>;
};
template <class C, class R, class... P>
struct CallableTraits<R (C::*)(P...)> {
  using Ret = R;
  using Params = std::tuple<P...>;
};
template <class R, class... P>
struct CallableTraits<R (*)(P...)> {
  using Ret = R;
  using Params = std::tuple<P...>;
};

/// True when the parameter list is exactly one `Args` at position `I`.
template <class Params, size_t I>
constexpr bool takesArgsAt() {
  if constexpr (std::tuple_size_v<Params> == I + 1) {
    return std::is_same_v<Plain<std::tuple_element_t<I, Params>>, Args>;
  } else {
    return false;
  }
}

/// Calls `f` with the arguments converted to its parameter types; a parameter of type `Args` takes them all.
template <class F>
Value invokeAdapted(F& f, Args args) {
  using Traits = CallableTraits<std::decay_t<F>>;
  using Params = typename Traits::Params;
  using R = typename Traits::Ret;
  auto call = [&]<size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    if constexpr (takesArgsAt<Params, 0>()) {
      return f(args);
    } else {
      return f(Conv<Plain<std::tuple_element_t<I, Params>>>::from(arg(args, I))...);
    }
  };
  if constexpr (std::is_void_v<R>) {
    call(std::make_index_sequence<std::tuple_size_v<Params>>());
    return Value();
  } else {
    return Conv<Plain<R>>::to(call(std::make_index_sequence<std::tuple_size_v<Params>>()));
  }
}

template <class F>
class LambdaFunction final : public Function {
 public:
  explicit LambdaFunction(F f) : f_(std::move(f)) {}
  Value invoke(Args args) override { return invokeAdapted(f_, args); }

 private:
  F f_;
};

}  // namespace detail

/// Wraps a C++ callable as a function value. Its parameters may be `Value`, any type `Conv` knows,
/// or a single `Args`; it may return void, `Value` or a convertible type.
template <class F>
Ref<Function> fn(F f) {
  return Ref<Function>(new detail::LambdaFunction<std::decay_t<F>>(std::move(f)));
}

/// A one-argument function value calling `f(*self, value)` (a member pointer or any callable) while
/// `self` lives. It holds `self` weakly, so a stored handler never keeps its owner alive, and holds
/// it strongly for the call, so the owner survives whatever the call does.
template <class T, class F>
Value whileAlive(T* self, F f) {
  Weak<T> weak(self);
  return Value(fn([weak, f](Value v) {
    if (T* t = weak.get()) {
      Ref<T> keep(t);
      std::invoke(f, *t, v);
    }
  }));
}

/// Calls `f` when it is a function value and answers its result; any other value is skipped silently.
Value callIfFunction(const Value& f, Args args = {});

}  // namespace orv::rt
