#pragma once
// Bytes that Mono's BinaryFormatter wrote (mono 6.8, assembly "Fixtures") for this C# graph:
//
//   public enum Mode { Off = 0, On = 1, Auto = 7 }
//   [Serializable] class Node { public string label; public Node next; public Mode mode; public int
//   n; } [Serializable] class Root { public Node a, b; public string s; public Node c; public
//   string t;
//                               public Mode m; public string u, v; }
//   var x = new Node { label = "S", mode = Mode.Off, n = 1 };
//   new Root { a = x, b = new Node { label = "B", next = x, mode = Mode.On, n = 2 },
//              s = "S", c = x, t = "T", m = Mode.Auto, u = "S", v = null };
//
// It shows every writer rule at once: breadth-first records, ClassWithId for the second Node and
// the second and third Mode, the literal "S" written once and referenced from two records, and
// the ids Mono skips after re-referencing anything but the object it looked up last (c, u, next).
#include <memory>
#include <string>
#include <vector>

#include "nrbf/NrbfBytes.h"
#include "platform/serial/Nrbf.h"

namespace nrbf_test {

inline const std::string kFixturesAssembly =
    "Fixtures, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

inline std::vector<std::uint8_t> MonoFixtureBytes() {
  return FromHex(
      "0001000000ffffffff01000000000000000c020000003f46697874757265732c2056657273696f6e3d302e302e"
      "302e302c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b656e3d6e756c6c05010000"
      "0004526f6f740800000001610162017301630174016d017501760404010401040101044e6f646502000000044e"
      "6f646502000000044e6f646502000000044d6f64650200000002000000090300000009040000000605000000"
      "015309030000000607000000015405f8ffffff044d6f6465010000000776616c75655f5f0008020000000700"
      "000009050000000a0503000000044e6f646504000000056c6162656c046e657874046d6f6465016e01040400"
      "044e6f646502000000044d6f646502000000080200000009050000000a01f6fffffff8ffffff000000000100"
      "0000010400000003000000060b0000000142090300000001f3fffffff8ffffff01000000020000000b");
}

inline nrbf::EnumValue Mode(std::int64_t value) {
  return {"Mode", kFixturesAssembly, nrbf::PrimitiveType::Int32, value};
}

// The same graph in the generic model.
inline nrbf::ClassObjectPtr MonoFixtureModel() {
  using nrbf::MemberType;
  const MemberType node = MemberType::Class("Node", kFixturesAssembly);
  const MemberType mode = MemberType::Class("Mode", kFixturesAssembly);
  const MemberType text = MemberType::String();
  const MemberType int32 = MemberType::Primitive(nrbf::PrimitiveType::Int32);

  auto x = std::make_shared<nrbf::ClassObject>("Node", kFixturesAssembly);
  x->Add("label", text, std::string("S"));
  x->Add("next", node, nrbf::Null{});
  x->Add("mode", mode, Mode(0));
  x->Add("n", int32, std::int32_t{1});

  auto b = std::make_shared<nrbf::ClassObject>("Node", kFixturesAssembly);
  b->Add("label", text, std::string("B"));
  b->Add("next", node, x);
  b->Add("mode", mode, Mode(1));
  b->Add("n", int32, std::int32_t{2});

  auto root = std::make_shared<nrbf::ClassObject>("Root", kFixturesAssembly);
  root->Add("a", node, x);
  root->Add("b", node, b);
  root->Add("s", text, std::string("S"));
  root->Add("c", node, x);
  root->Add("t", text, std::string("T"));
  root->Add("m", mode, Mode(7));
  root->Add("u", text, std::string("S"));
  root->Add("v", text, nrbf::Null{});
  return root;
}

}  // namespace nrbf_test
