// What the compiler's emulation of OpenGL 1.1 over WebGL lacks for the calls
// the module and its host make, each filled in where the emulation stands:
//
// - colour-material tracking (glColorMaterial, GL_COLOR_MATERIAL): the
//   current colour stands in for the material's ambient and diffuse colours
//   in the emulation's lighting, and its alpha for the lit alpha;
// - a positional light: the emulation lights every vertex from the light's
//   position as if it were a direction;
// - texture-coordinate generation (GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T) with
//   its initial mode and planes, eye-linear: s and t are the vertex's x and
//   y in eye coordinates;
// - immediate mode (glBegin … glEnd) where a vertex does not restate every
//   attribute (a normal given once for a quad, a colour for a run of
//   rectangles), which the emulation packs as if each vertex did: the
//   current normal, texture coordinate and colour are kept, and each vertex
//   is passed on with all of those the primitive uses;
// - vertex arrays whose stride is not a multiple of four bytes (the hand's
//   35-byte vertices), which WebGL refuses: the vertices a draw reaches are
//   copied to an aligned array first;
// - texture name 0 bound while texturing is on, which desktop OpenGL draws
//   untextured and WebGL black: a white texel stands in, the same under the
//   default modulating texture environment;
// - GL_CLAMP and the numeric internal formats of glTexImage2D, which WebGL
//   does not know: GL_CLAMP_TO_EDGE and the format itself;
// - gluLookAt, which the emulation passes to its matrix library in the wrong
//   order, so that the view never reaches the modelview matrix;
// - glPushAttrib and glPopAttrib for what a frame-rate overlay changes: the
//   switches, the viewport, the scissor box, the colour mask and the current
//   colour.

var LibraryKnucklebrawlGl = {
  $KbGl__deps: ['$GL', '$GLImmediate', '$GLEmulation', '$Browser', 'malloc', 'glEnable', 'glDisable',
    'glBindTexture', 'glTexParameteri', 'glTexImage2D', 'glDrawElements', 'glViewport', 'glScissor',
    'glColorMask', 'glBegin', 'glEnd', 'glNormal3f', 'glTexCoord2f', 'glTexCoord2i', 'glColor4f', 'glVertex2f',
    'glVertex2i', 'glVertex3f'],
  $KbGl__postset: 'KbGl.install();',
  $KbGl: {
    COLOR_MATERIAL: 0x0B57,
    TEXTURE_GEN_S: 0x0C60,
    TEXTURE_GEN_T: 0x0C61,
    TEXTURE_2D: 0x0DE1,
    AMBIENT: 0x1200,
    DIFFUSE: 0x1201,
    AMBIENT_AND_DIFFUSE: 0x1602,

    // Every switch the program has set, by its enum; the rest are at their
    // initial state, off.
    enabled: {},
    colorMaterialMode: 0x1602,
    rendererCaches: [],
    whiteTexture: null,
    packed: 0,
    packedBytes: 0,
    attributeStack: [],
    // The primitive between glBegin and glEnd, and the current attributes.
    primitive: null,
    texCoord: [0, 0],
    normal: [0, 0, 1],

    install: function() {
      var enable = _glEnable, disable = _glDisable;
      _glEnable = _emscripten_glEnable = function(cap) {
        KbGl.setSwitch(cap, true);
        enable(cap);
      };
      _glDisable = _emscripten_glDisable = function(cap) {
        KbGl.setSwitch(cap, false);
        disable(cap);
      };

      var bindTexture = _glBindTexture;
      _glBindTexture = _emscripten_glBindTexture = function(target, texture) {
        if (target == KbGl.TEXTURE_2D && texture == 0 && KbGl.whiteTexture)
          GLctx.bindTexture(GLctx.TEXTURE_2D, KbGl.whiteTexture);
        else
          bindTexture(target, texture);
      };

      var texParameteri = _glTexParameteri;
      _glTexParameteri = _emscripten_glTexParameteri = function(target, pname, param) {
        texParameteri(target, pname, param == 0x2900 /* GL_CLAMP */ ? 0x812F /* GL_CLAMP_TO_EDGE */ : param);
      };

      var texImage2D = _glTexImage2D;
      _glTexImage2D = _emscripten_glTexImage2D = function(target, level, internalFormat, width, height, border,
                                                          format, type, pixels) {
        texImage2D(target, level, internalFormat >= 1 && internalFormat <= 4 ? format : internalFormat, width,
                   height, border, format, type, pixels);
      };

      // Every function is replaced under both of the names the compiler's
      // libraries call it by.
      var beginPrimitive = _glBegin, endPrimitive = _glEnd, normal3f = _glNormal3f, texCoord2f = _glTexCoord2f,
          color4f = _glColor4f, vertex3f = _glVertex3f;
      _glBegin = _emscripten_glBegin = function(mode) {
        KbGl.primitive = {mode: mode, vertices: [], texCoord: false, normal: false, color: false};
      };
      _glNormal3f = _emscripten_glNormal3f = function(x, y, z) {
        KbGl.normal = [x, y, z];
        if (KbGl.primitive)
          KbGl.primitive.normal = true;
      };
      _glTexCoord2f = _emscripten_glTexCoord2f = _glTexCoord2i = _emscripten_glTexCoord2i = function(s, t) {
        KbGl.texCoord = [s, t];
        if (KbGl.primitive)
          KbGl.primitive.texCoord = true;
      };
      // Recording a primitive leaves the emulation outside one, where a
      // colour is its current colour.
      _glColor4f = _emscripten_glColor4f = function(r, g, b, a) {
        color4f(r, g, b, a);
        if (KbGl.primitive)
          KbGl.primitive.color = true;
      };
      _glVertex2f = _emscripten_glVertex2f = _glVertex2i = _emscripten_glVertex2i = function(x, y) {
        _glVertex3f(x, y, 0);
      };
      _glVertex3f = _emscripten_glVertex3f = function(x, y, z) {
        if (KbGl.primitive)
          KbGl.primitive.vertices.push({position: [x, y, z], texCoord: KbGl.texCoord, normal: KbGl.normal,
                                        color: Array.prototype.slice.call(GLImmediate.clientColor)});
      };
      _glEnd = _emscripten_glEnd = function() {
        var primitive = KbGl.primitive;
        KbGl.primitive = null;
        if (!primitive)
          return;
        // The emulation splits a quad 0 1 2 3 into 0 1 2 and 0 2 3; desktop
        // drivers such as Mesa's split it into 0 1 3 and 1 2 3. Across a
        // large lit quad the diagonal shows, so each quad starts one vertex
        // later, which gives the desktop's triangles in the same winding.
        var vertices = primitive.vertices;
        if (primitive.mode == 0x0007 /* GL_QUADS */)
          vertices = vertices.map(function(vertex, i) { return vertices[i - i % 4 + (i + 1) % 4]; });
        beginPrimitive(primitive.mode);
        vertices.forEach(function(vertex) {
          if (primitive.texCoord)
            texCoord2f(vertex.texCoord[0], vertex.texCoord[1]);
          if (primitive.normal)
            normal3f(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
          if (primitive.color)
            color4f(vertex.color[0], vertex.color[1], vertex.color[2], vertex.color[3]);
          vertex3f(vertex.position[0], vertex.position[1], vertex.position[2]);
        });
        endPrimitive();
      };

      var drawElements = _glDrawElements;
      _glDrawElements = _emscripten_glDrawElements = function(mode, count, type, indices, start, end) {
        if (!KbGl.packClientArrays(count, type, indices)) {
          drawElements(mode, count, type, indices, start, end);
          return;
        }
        try {
          drawElements(mode, count, type, indices, start, end);
        } finally {
          KbGl.unpackClientArrays();
        }
      };

      // The emulation keeps one fixed-function shader per state it knows;
      // the switches above pick among as many sets of those.
      var getRenderer = GLImmediate.getRenderer;
      GLImmediate.getRenderer = function() {
        var key = KbGl.shaderKey();
        if (!KbGl.rendererCaches[key])
          KbGl.rendererCaches[key] = GLImmediate.MapTreeLib.create();
        GLImmediate.rendererCache = KbGl.rendererCaches[key];
        return getRenderer();
      };
      var createRenderer = GLImmediate.createRenderer;
      GLImmediate.createRenderer = function(renderer) {
        var shaderSource = GLctx.shaderSource;
        GLctx.shaderSource = function(shader, source) {
          shaderSource.call(GLctx, shader, KbGl.rewriteShader(source));
        };
        try {
          return createRenderer(renderer);
        } finally {
          delete GLctx.shaderSource;
        }
      };

      Browser.moduleContextCreatedCallbacks.push(function() {
        KbGl.whiteTexture = GLctx.createTexture();
        GLctx.bindTexture(GLctx.TEXTURE_2D, KbGl.whiteTexture);
        GLctx.texImage2D(GLctx.TEXTURE_2D, 0, GLctx.RGBA, 1, 1, 0, GLctx.RGBA, GLctx.UNSIGNED_BYTE,
                         new Uint8Array([255, 255, 255, 255]));
      });
    },

    setSwitch: function(cap, on) {
      var shaderState = cap == KbGl.COLOR_MATERIAL || cap == KbGl.TEXTURE_GEN_S || cap == KbGl.TEXTURE_GEN_T;
      if (shaderState && !!KbGl.enabled[cap] != on) {
        if (GLImmediate.lastRenderer)
          GLImmediate.lastRenderer.cleanup();
        GLImmediate.currentRenderer = null;
      }
      KbGl.enabled[cap] = on;
    },

    shaderKey: function() {
      var colorMaterial = KbGl.enabled[KbGl.COLOR_MATERIAL] ? 1 + [KbGl.AMBIENT, KbGl.DIFFUSE,
        KbGl.AMBIENT_AND_DIFFUSE].indexOf(KbGl.colorMaterialMode) : 0;
      return colorMaterial * 4 + (KbGl.enabled[KbGl.TEXTURE_GEN_S] ? 1 : 0) +
        (KbGl.enabled[KbGl.TEXTURE_GEN_T] ? 2 : 0);
    },

    // The emulation's fixed-function vertex shader, amended for the state
    // the emulation does not know.
    rewriteShader: function(source) {
      if (source.indexOf('u_modelView') < 0)
        return source;
      // From a light with w = 1 the direction differs at every vertex.
      source = source.replace(/normalize\((u_lightPosition\d+)\)\.xyz/g,
        'normalize($1.w == 0.0 ? $1.xyz : $1.xyz / $1.w - ecPosition.xyz / ecPosition.w)');
      if (KbGl.enabled[KbGl.COLOR_MATERIAL]) {
        var mode = KbGl.colorMaterialMode;
        if (mode == KbGl.AMBIENT || mode == KbGl.AMBIENT_AND_DIFFUSE)
          source = source.replace(/u_materialAmbient\.xyz/g, 'a_color.xyz');
        if (mode == KbGl.DIFFUSE || mode == KbGl.AMBIENT_AND_DIFFUSE)
          source = source.replace(/u_materialDiffuse\.xyz/g, 'a_color.xyz')
                         .replace('v_color.w = u_materialDiffuse.w', 'v_color.w = a_color.w');
      }
      var generated = '';
      if (KbGl.enabled[KbGl.TEXTURE_GEN_S])
        generated += ' v_texCoord0.s = ecPosition.x;';
      if (KbGl.enabled[KbGl.TEXTURE_GEN_T])
        generated += ' v_texCoord0.t = ecPosition.y;';
      return source.replace('v_texCoord0 = a_texCoord0;', 'v_texCoord0 = a_texCoord0;' + generated);
    },

    // For a draw of count indices from client arrays that share a stride
    // WebGL refuses: copies the vertices the indices reach, each attribute
    // to a four-byte boundary, and points the arrays at the copy. False when
    // the arrays need nothing of the kind.
    packClientArrays: function(count, type, indices) {
      if (GLctx.currentArrayBufferBinding || GLctx.currentElementArrayBufferBinding || !count ||
          type != 0x1403 /* GL_UNSIGNED_SHORT */)
        return false;
      var attributes = [];
      var misaligned = false;
      for (var i = 0; i < GLImmediate.clientAttributes.length; i++) {
        var attribute = GLImmediate.clientAttributes[i];
        if (!GLImmediate.enabledClientAttributes[i] || !attribute || !attribute.size)
          continue;
        attributes.push(attribute);
        misaligned = misaligned || (attribute.stride & 3) != 0 || (attribute.pointer & 3) != 0;
      }
      if (!misaligned)
        return false;
      var vertices = 0;
      for (var i = 0; i < count; i++)
        vertices = Math.max(vertices, HEAPU16[(indices >> 1) + i] + 1);
      var layout = [];
      var stride = 0;
      for (var i = 0; i < attributes.length; i++) {
        var bytes = attributes[i].size * GL.byteSizeByType[attributes[i].type - GL.byteSizeByTypeRoot];
        layout.push({offset: stride, bytes: bytes});
        stride += (bytes + 3) & ~3;
      }
      if (KbGl.packedBytes < vertices * stride) {
        KbGl.packed = _malloc(vertices * stride);
        KbGl.packedBytes = vertices * stride;
      }
      KbGl.saved = [];
      for (var i = 0; i < attributes.length; i++) {
        var attribute = attributes[i];
        var source = attribute.pointer;
        var sourceStride = attribute.stride || layout[i].bytes;
        var target = KbGl.packed + layout[i].offset;
        for (var v = 0; v < vertices; v++)
          HEAPU8.copyWithin(target + v * stride, source + v * sourceStride, source + v * sourceStride + layout[i].bytes);
        KbGl.saved.push({attribute: attribute, pointer: attribute.pointer, stride: attribute.stride});
        attribute.pointer = target;
        attribute.stride = stride;
      }
      GLImmediate.modifiedClientAttributes = true;
      return true;
    },

    unpackClientArrays: function() {
      for (var i = 0; i < KbGl.saved.length; i++) {
        KbGl.saved[i].attribute.pointer = KbGl.saved[i].pointer;
        KbGl.saved[i].attribute.stride = KbGl.saved[i].stride;
      }
      GLImmediate.modifiedClientAttributes = true;
    },
  },

  glColorMaterial__deps: ['$KbGl'],
  glColorMaterial: function(face, mode) {
    if (mode != KbGl.colorMaterialMode && KbGl.enabled[KbGl.COLOR_MATERIAL]) {
      if (GLImmediate.lastRenderer)
        GLImmediate.lastRenderer.cleanup();
      GLImmediate.currentRenderer = null;
    }
    KbGl.colorMaterialMode = mode;
  },

  gluLookAt__deps: ['$GLImmediate'],
  gluLookAt: function(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ) {
    var view = GLImmediate.matrixLib.mat4.lookAt([eyeX, eyeY, eyeZ], [centerX, centerY, centerZ], [upX, upY, upZ]);
    GLImmediate.matricesModified = true;
    GLImmediate.matrixVersion[GLImmediate.currentMatrix] = (GLImmediate.matrixVersion[GLImmediate.currentMatrix] + 1)|0;
    GLImmediate.matrixLib.mat4.multiply(GLImmediate.matrix[GLImmediate.currentMatrix], view);
  },

  glPushAttrib__deps: ['$KbGl'],
  glPushAttrib: function(mask) {
    var enabled = {};
    for (var cap in KbGl.enabled)
      enabled[cap] = KbGl.enabled[cap];
    KbGl.attributeStack.push({
      enabled: enabled,
      viewport: GLctx.getParameter(GLctx.VIEWPORT),
      scissorBox: GLctx.getParameter(GLctx.SCISSOR_BOX),
      colorMask: GLctx.getParameter(GLctx.COLOR_WRITEMASK),
      color: GLImmediate.clientColor.slice(),
    });
  },

  glPopAttrib__deps: ['$KbGl'],
  glPopAttrib: function() {
    var saved = KbGl.attributeStack.pop();
    if (!saved)
      return;
    for (var cap in KbGl.enabled) {
      if (!!saved.enabled[cap] != !!KbGl.enabled[cap])
        (saved.enabled[cap] ? _glEnable : _glDisable)(Number(cap));
    }
    _glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    _glScissor(saved.scissorBox[0], saved.scissorBox[1], saved.scissorBox[2], saved.scissorBox[3]);
    _glColorMask(saved.colorMask[0], saved.colorMask[1], saved.colorMask[2], saved.colorMask[3]);
    _glColor4f(saved.color[0], saved.color[1], saved.color[2], saved.color[3]);
  },
};

mergeInto(LibraryManager.library, LibraryKnucklebrawlGl);
