  424a00:	mov    0x4(%esp),%edx
  424a04:	mov    0x8(%esp),%ecx
  424a08:	cmpw   $0x2,(%edx)
  424a0c:	jne    4ee643 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
  424a12:	cmpw   $0x2,0x10(%ecx)
  424a17:	jne    4ee643 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
  424a1d:	cmpw   $0x2,(%ecx)
  424a21:	jne    4ee643 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
  424a27:	movzwl 0x18(%ecx),%eax
  424a2b:	add    0x8(%edx),%ax
  424a2f:	jo     4ee643 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
  424a35:	mov    %ax,0x8(%edx)
  424a39:	cmp    0x8(%ecx),%ax
  424a3d:	setle  %al
  424a40:	movzbl %al,%eax
  424a43:	ret
  424a44:	jmp    424a80 <VariantToText[abi:cxx11](Variant const&)>
  424a46:	lea    0x0(%esi,%eiz,1),%esi
  424a4d:	lea    0x0(%esi,%eiz,1),%esi
  424a54:	lea    0x0(%esi,%eiz,1),%esi
  424a5b:	lea    0x0(%esi,%eiz,1),%esi
  424a62:	lea    0x0(%esi,%eiz,1),%esi
  424a69:	lea    0x0(%esi,%eiz,1),%esi
  424a70:	lea    0x0(%esi,%eiz,1),%esi
  424a77:	lea    0x0(%esi,%eiz,1),%esi
  424a7e:	xchg   %ax,%ax
00424a80 <VariantToText[abi:cxx11](Variant const&)>:
