// The results tree of a championship's web folder. carreras.js builds it with gFld (a folder), insFld (a folder
// into a folder), gLnk (a page link) and insDoc (a link into a folder); dibujarArbol shows it as nested lists whose
// folders open and close with a click.

var USETEXTLINKS = 1;
var STARTALLOPEN = 0;
var ICONPATH = "";

// Frames a link opens in: R the results frame, B a new window, T the whole window, S the tree's own frame.
var DESTINOS_ARBOL = { R: "principal", B: "_blank", T: "_top", S: "_self" };

function gFld(descripcion, destino) {
  return { descripcion: descripcion, destino: destino, hijos: [], carpeta: true, treeID: "" };
}

function gLnk(codigo, descripcion, destino) {
  return { descripcion: descripcion, destino: destino, marco: DESTINOS_ARBOL[codigo] || "principal", carpeta: false };
}

function insFld(padre, hijo) {
  padre.hijos.push(hijo);
  return hijo;
}

function insDoc(padre, documento) {
  padre.hijos.push(documento);
  return documento;
}

function enlaceArbol(nodo, marco) {
  var a = document.createElement("a");
  a.innerHTML = nodo.descripcion;
  if (nodo.destino && nodo.destino.indexOf("javascript:") !== 0) {
    a.href = nodo.destino;
    a.target = marco;
  } else {
    a.href = "#";
  }
  return a;
}

function nodoArbol(nodo, abierto) {
  var li = document.createElement("li");
  if (!nodo.carpeta) {
    li.className = "Documento";
    li.appendChild(enlaceArbol(nodo, nodo.marco));
    return li;
  }
  li.className = abierto ? "Carpeta Abierta" : "Carpeta";
  var signo = document.createElement("span");
  signo.className = "Signo";
  signo.textContent = abierto ? "\u2212 " : "+ ";
  li.appendChild(signo);
  var enlace = enlaceArbol(nodo, "principal");
  li.appendChild(enlace);
  var ul = document.createElement("ul");
  ul.style.display = abierto ? "" : "none";
  for (var i = 0; i < nodo.hijos.length; i++)
    ul.appendChild(nodoArbol(nodo.hijos[i], STARTALLOPEN == 1));
  li.appendChild(ul);
  var alternar = function () {
    var cerrado = ul.style.display === "none";
    ul.style.display = cerrado ? "" : "none";
    signo.textContent = cerrado ? "\u2212 " : "+ ";
    li.className = cerrado ? "Carpeta Abierta" : "Carpeta";
  };
  signo.onclick = alternar;
  enlace.addEventListener("click", alternar);
  return li;
}

function dibujarArbol(contenedor, raiz) {
  var ul = document.createElement("ul");
  ul.className = "Arbol";
  ul.appendChild(nodoArbol(raiz, true));
  contenedor.appendChild(ul);
}
