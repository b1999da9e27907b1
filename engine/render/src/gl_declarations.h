/*
 * Gives the renderer the vocabulary for talking to OpenGL: aliases of the widths GL expects, the
 * constants passed through them, and one pointer type for each entry point, built from those
 * aliases. The Api struct in gl_api.h keeps pointers that start null and that Load fills, and the
 * renderer makes its GL calls through them. The signature written here is therefore all the
 * compiler can check: a wrong parameter type still compiles and then hands the driver bad
 * arguments at run time.
 */
#pragma once
// The OpenGL types, constants and entry-point types the renderer uses, declared here rather than
// taken from a system header: desktop GL and the phone's GLES 3 share all of them (everything
// here is core in both OpenGL 3.3 and OpenGL ES 3.0), and the Android NDK has no desktop GL
// headers. Entry points are loaded at run time (gl_api.h), so nothing links a GL library.
// A new GL call needs its type here (and its name in gl_functions.h), a new constant its line
// below and in tests/engine/render/gl_constant_names.h: a render test compares both with the
// system's GL headers.

#include <cstddef>

#if defined(_WIN32)
// The calling convention is part of each pointer type. On 32-bit Windows a GL function removes its
// own arguments from the stack, so a pointer type without this would leave the stack unbalanced
// after a call.
#define BURRAK_GL_CALL __stdcall
#else
#define BURRAK_GL_CALL
#endif

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLbyte = signed char;
using GLubyte = unsigned char;
using GLshort = short;
using GLushort = unsigned short;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLchar = char;
using GLintptr = std::ptrdiff_t;
using GLsizeiptr = std::ptrdiff_t;

// Values.
#define GL_FALSE 0
#define GL_TRUE 1
#define GL_NONE 0
#define GL_NO_ERROR 0
#define GL_ONE 1
// What GetUniformBlockIndex returns when the program has no active block of that name. It is
// unsigned, unlike the -1 of a missing uniform location, so the two need different tests.
#define GL_INVALID_INDEX 0xFFFFFFFFu
// The buffer bits are combined with |: colour and depth together are 0x4100. Clear and
// BlitFramebuffer both take such a mask.
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_COLOR_BUFFER_BIT 0x00004000
#define GL_TRIANGLES 0x0004
#define GL_LESS 0x0201
// Unlike GL_LESS this passes on equal depth, which lets the sky be drawn at the very depth the
// buffer was cleared to.
#define GL_LEQUAL 0x0203
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_BACK 0x0405
#define GL_CW 0x0900
#define GL_CCW 0x0901
#define GL_CULL_FACE 0x0B44
#define GL_DEPTH_TEST 0x0B71
#define GL_BLEND 0x0BE2
#define GL_SCISSOR_TEST 0x0C11
// The row alignment GL assumes in uploaded pixels, 4 bytes unless changed. Tightly packed one-byte
// texels need 1, or a row of 33 bytes would be read as 36.
#define GL_UNPACK_ALIGNMENT 0x0CF5
#define GL_PACK_ALIGNMENT 0x0D05
#define GL_TEXTURE_2D 0x0DE1
#define GL_UNSIGNED_BYTE 0x1401
#define GL_UNSIGNED_SHORT 0x1403
#define GL_UNSIGNED_INT 0x1405
#define GL_FLOAT 0x1406
#define GL_DEPTH_COMPONENT 0x1902
#define GL_RED 0x1903
#define GL_RGBA 0x1908
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02
#define GL_NEAREST 0x2600
#define GL_LINEAR 0x2601
// Picks the single nearest mip level and filters linearly inside it; a texture using it needs its
// mip levels present, or it is incomplete.
#define GL_LINEAR_MIPMAP_NEAREST 0x2701
#define GL_TEXTURE_MAG_FILTER 0x2800
#define GL_TEXTURE_MIN_FILTER 0x2801
#define GL_TEXTURE_WRAP_S 0x2802
#define GL_TEXTURE_WRAP_T 0x2803
#define GL_REPEAT 0x2901
#define GL_POLYGON_OFFSET_FILL 0x8037
#define GL_RGBA8 0x8058
#define GL_CLAMP_TO_EDGE 0x812F
#define GL_DEPTH_COMPONENT24 0x81A6
#define GL_R8 0x8229
// Holds whole numbers that the shader reads unconverted, so 7 arrives as 7 and not as 7/255. Such
// a texture takes GL_RED_INTEGER on upload and cannot be filtered linearly.
#define GL_R8UI 0x8232
// Units are numbered upwards from here, so unit 2 is GL_TEXTURE0 + 2. ActiveTexture takes this
// sum, while a sampler uniform takes the plain 2.
#define GL_TEXTURE0 0x84C0
// With this set to GL_COMPARE_REF_TO_TEXTURE a depth texture returns the result of a comparison
// instead of the depth, which is what a shadow sampler in a shader expects.
#define GL_TEXTURE_COMPARE_MODE 0x884C
#define GL_TEXTURE_COMPARE_FUNC 0x884D
#define GL_COMPARE_REF_TO_TEXTURE 0x884E
#define GL_ARRAY_BUFFER 0x8892
#define GL_ELEMENT_ARRAY_BUFFER 0x8893
// The usage values are hints on how often a store is rewritten; they change speed, never what may
// be done with the buffer.
#define GL_STREAM_DRAW 0x88E0
#define GL_STATIC_DRAW 0x88E4
#define GL_DYNAMIC_DRAW 0x88E8
#define GL_UNIFORM_BUFFER 0x8A11
#define GL_FRAGMENT_SHADER 0x8B30
#define GL_VERTEX_SHADER 0x8B31
#define GL_COMPILE_STATUS 0x8B81
#define GL_LINK_STATUS 0x8B82
#define GL_TEXTURE_2D_ARRAY 0x8C1A
#define GL_READ_FRAMEBUFFER 0x8CA8
#define GL_DRAW_FRAMEBUFFER 0x8CA9
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_DEPTH_ATTACHMENT 0x8D00
// Binding to this target sets the read and the draw framebuffer at once; the two targets above set
// one each, as a blit between different framebuffers needs.
#define GL_FRAMEBUFFER 0x8D40
#define GL_RED_INTEGER 0x8D94

// Entry points.
typedef const GLubyte*(BURRAK_GL_CALL* PFNGLGETSTRINGPROC)(GLenum name);
typedef void(BURRAK_GL_CALL* PFNGLGETINTEGERVPROC)(GLenum pname, GLint* data);
// Returns a recorded error and clears it, so a second call does not report the same one again. An
// error seen here may come from any earlier call since the last check.
typedef GLenum(BURRAK_GL_CALL* PFNGLGETERRORPROC)();
typedef void(BURRAK_GL_CALL* PFNGLENABLEPROC)(GLenum cap);
typedef void(BURRAK_GL_CALL* PFNGLDISABLEPROC)(GLenum cap);
typedef void(BURRAK_GL_CALL* PFNGLVIEWPORTPROC)(GLint x, GLint y, GLsizei width, GLsizei height);
typedef void(BURRAK_GL_CALL* PFNGLSCISSORPROC)(GLint x, GLint y, GLsizei width, GLsizei height);
typedef void(BURRAK_GL_CALL* PFNGLCLEARPROC)(GLbitfield mask);
typedef void(BURRAK_GL_CALL* PFNGLCLEARCOLORPROC)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
typedef void(BURRAK_GL_CALL* PFNGLDEPTHFUNCPROC)(GLenum func);
typedef void(BURRAK_GL_CALL* PFNGLDEPTHMASKPROC)(GLboolean flag);
typedef void(BURRAK_GL_CALL* PFNGLCULLFACEPROC)(GLenum mode);
typedef void(BURRAK_GL_CALL* PFNGLFRONTFACEPROC)(GLenum mode);
typedef void(BURRAK_GL_CALL* PFNGLBLENDFUNCPROC)(GLenum sfactor, GLenum dfactor);
// Takes separate factors for colour and alpha, so colour can be weighted by the source's alpha
// while the alpha channel builds up with factors of its own.
typedef void(BURRAK_GL_CALL* PFNGLBLENDFUNCSEPARATEPROC)(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                                                         GLenum dfactorAlpha);
typedef void(BURRAK_GL_CALL* PFNGLCOLORMASKPROC)(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
typedef void(BURRAK_GL_CALL* PFNGLPOLYGONOFFSETPROC)(GLfloat factor, GLfloat units);
// Pixel store settings stay until changed and affect every later transfer, so code that depends on
// one sets it just before its upload or read.
typedef void(BURRAK_GL_CALL* PFNGLPIXELSTOREIPROC)(GLenum pname, GLint param);
typedef void(BURRAK_GL_CALL* PFNGLREADPIXELSPROC)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                                  GLenum type, void* pixels);
typedef void(BURRAK_GL_CALL* PFNGLFINISHPROC)();
typedef void(BURRAK_GL_CALL* PFNGLGENBUFFERSPROC)(GLsizei n, GLuint* buffers);
typedef void(BURRAK_GL_CALL* PFNGLDELETEBUFFERSPROC)(GLsizei n, const GLuint* buffers);
typedef void(BURRAK_GL_CALL* PFNGLBINDBUFFERPROC)(GLenum target, GLuint buffer);
// Replaces the whole store of the bound buffer. Null data only reserves the size and leaves the
// contents undefined until BufferSubData fills them.
typedef void(BURRAK_GL_CALL* PFNGLBUFFERDATAPROC)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
typedef void(BURRAK_GL_CALL* PFNGLBUFFERSUBDATAPROC)(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
// Binds the buffer to the numbered slot and to the plain target as well. A later BindBuffer
// changes only the plain one, so the slot keeps its buffer.
typedef void(BURRAK_GL_CALL* PFNGLBINDBUFFERBASEPROC)(GLenum target, GLuint index, GLuint buffer);
typedef void(BURRAK_GL_CALL* PFNGLGENVERTEXARRAYSPROC)(GLsizei n, GLuint* arrays);
typedef void(BURRAK_GL_CALL* PFNGLDELETEVERTEXARRAYSPROC)(GLsizei n, const GLuint* arrays);
typedef void(BURRAK_GL_CALL* PFNGLBINDVERTEXARRAYPROC)(GLuint array);
typedef void(BURRAK_GL_CALL* PFNGLENABLEVERTEXATTRIBARRAYPROC)(GLuint index);
typedef void(BURRAK_GL_CALL* PFNGLDISABLEVERTEXATTRIBARRAYPROC)(GLuint index);
// Records the buffer bound to GL_ARRAY_BUFFER at the time of the call, in the vertex array bound
// then. The pointer is a byte offset into that buffer, which is why callers cast an integer to it.
typedef void(BURRAK_GL_CALL* PFNGLVERTEXATTRIBPOINTERPROC)(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                           GLsizei stride, const void* pointer);
// A divisor of 0 steps the attribute once per vertex, 1 once per instance.
typedef void(BURRAK_GL_CALL* PFNGLVERTEXATTRIBDIVISORPROC)(GLuint index, GLuint divisor);
typedef GLuint(BURRAK_GL_CALL* PFNGLCREATESHADERPROC)(GLenum type);
// Takes count strings joined in order; a null length means that each of them ends in a zero byte.
typedef void(BURRAK_GL_CALL* PFNGLSHADERSOURCEPROC)(GLuint shader, GLsizei count, const GLchar* const* string,
                                                    const GLint* length);
typedef void(BURRAK_GL_CALL* PFNGLCOMPILESHADERPROC)(GLuint shader);
typedef void(BURRAK_GL_CALL* PFNGLGETSHADERIVPROC)(GLuint shader, GLenum pname, GLint* params);
typedef void(BURRAK_GL_CALL* PFNGLGETSHADERINFOLOGPROC)(GLuint shader, GLsizei bufSize, GLsizei* length,
                                                        GLchar* infoLog);
typedef void(BURRAK_GL_CALL* PFNGLDELETESHADERPROC)(GLuint shader);
typedef GLuint(BURRAK_GL_CALL* PFNGLCREATEPROGRAMPROC)();
typedef void(BURRAK_GL_CALL* PFNGLATTACHSHADERPROC)(GLuint program, GLuint shader);
typedef void(BURRAK_GL_CALL* PFNGLLINKPROGRAMPROC)(GLuint program);
typedef void(BURRAK_GL_CALL* PFNGLGETPROGRAMIVPROC)(GLuint program, GLenum pname, GLint* params);
typedef void(BURRAK_GL_CALL* PFNGLGETPROGRAMINFOLOGPROC)(GLuint program, GLsizei bufSize, GLsizei* length,
                                                         GLchar* infoLog);
typedef void(BURRAK_GL_CALL* PFNGLUSEPROGRAMPROC)(GLuint program);
typedef void(BURRAK_GL_CALL* PFNGLDELETEPROGRAMPROC)(GLuint program);
// Gives -1 for a name that is absent or that the linker dropped as unused. The uniform setters
// ignore -1 silently, so a misspelt name shows up only as a value that never arrives.
typedef GLint(BURRAK_GL_CALL* PFNGLGETUNIFORMLOCATIONPROC)(GLuint program, const GLchar* name);
typedef GLuint(BURRAK_GL_CALL* PFNGLGETUNIFORMBLOCKINDEXPROC)(GLuint program, const GLchar* uniformBlockName);
typedef void(BURRAK_GL_CALL* PFNGLUNIFORMBLOCKBINDINGPROC)(GLuint program, GLuint uniformBlockIndex,
                                                           GLuint uniformBlockBinding);
// The uniform setters write to the program in use, not to one passed in, so UseProgram has to come
// first. The program then keeps the value.
typedef void(BURRAK_GL_CALL* PFNGLUNIFORM1IPROC)(GLint location, GLint v0);
typedef void(BURRAK_GL_CALL* PFNGLUNIFORM1FPROC)(GLint location, GLfloat v0);
typedef void(BURRAK_GL_CALL* PFNGLUNIFORM1FVPROC)(GLint location, GLsizei count, const GLfloat* value);
typedef void(BURRAK_GL_CALL* PFNGLUNIFORM2FPROC)(GLint location, GLfloat v0, GLfloat v1);
typedef void(BURRAK_GL_CALL* PFNGLUNIFORM4FPROC)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
typedef void(BURRAK_GL_CALL* PFNGLGENTEXTURESPROC)(GLsizei n, GLuint* textures);
typedef void(BURRAK_GL_CALL* PFNGLDELETETEXTURESPROC)(GLsizei n, const GLuint* textures);
typedef void(BURRAK_GL_CALL* PFNGLBINDTEXTUREPROC)(GLenum target, GLuint texture);
typedef void(BURRAK_GL_CALL* PFNGLACTIVETEXTUREPROC)(GLenum texture);
typedef void(BURRAK_GL_CALL* PFNGLTEXIMAGE2DPROC)(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                                  GLsizei height, GLint border, GLenum format, GLenum type,
                                                  const void* pixels);
// For GL_TEXTURE_2D_ARRAY the depth is the number of layers, and it does not shrink with the mip
// level.
typedef void(BURRAK_GL_CALL* PFNGLTEXIMAGE3DPROC)(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                                  GLsizei height, GLsizei depth, GLint border, GLenum format,
                                                  GLenum type, const void* pixels);
typedef void(BURRAK_GL_CALL* PFNGLTEXSUBIMAGE2DPROC)(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                     GLsizei width, GLsizei height, GLenum format, GLenum type,
                                                     const void* pixels);
typedef void(BURRAK_GL_CALL* PFNGLTEXPARAMETERIPROC)(GLenum target, GLenum pname, GLint param);
typedef void(BURRAK_GL_CALL* PFNGLGENERATEMIPMAPPROC)(GLenum target);
typedef void(BURRAK_GL_CALL* PFNGLGENFRAMEBUFFERSPROC)(GLsizei n, GLuint* framebuffers);
typedef void(BURRAK_GL_CALL* PFNGLDELETEFRAMEBUFFERSPROC)(GLsizei n, const GLuint* framebuffers);
typedef void(BURRAK_GL_CALL* PFNGLBINDFRAMEBUFFERPROC)(GLenum target, GLuint framebuffer);
typedef void(BURRAK_GL_CALL* PFNGLFRAMEBUFFERTEXTURE2DPROC)(GLenum target, GLenum attachment, GLenum textarget,
                                                            GLuint texture, GLint level);
typedef GLenum(BURRAK_GL_CALL* PFNGLCHECKFRAMEBUFFERSTATUSPROC)(GLenum target);
typedef void(BURRAK_GL_CALL* PFNGLBLITFRAMEBUFFERPROC)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
                                                       GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask,
                                                       GLenum filter);
typedef void(BURRAK_GL_CALL* PFNGLDRAWBUFFERSPROC)(GLsizei n, const GLenum* bufs);
typedef void(BURRAK_GL_CALL* PFNGLREADBUFFERPROC)(GLenum src);
// With an index buffer bound in the vertex array, indices is a byte offset into it, while count is
// a number of indices and not of triangles.
typedef void(BURRAK_GL_CALL* PFNGLDRAWELEMENTSPROC)(GLenum mode, GLsizei count, GLenum type, const void* indices);
typedef void(BURRAK_GL_CALL* PFNGLDRAWELEMENTSINSTANCEDPROC)(GLenum mode, GLsizei count, GLenum type,
                                                             const void* indices, GLsizei instancecount);
typedef void(BURRAK_GL_CALL* PFNGLDRAWARRAYSPROC)(GLenum mode, GLint first, GLsizei count);
