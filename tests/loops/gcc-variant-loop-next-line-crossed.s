    4510:	cmpw   $0x2,(%rdi)
    4514:	jne    25a9 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
    451a:	cmpw   $0x2,0x10(%rsi)
    451f:	jne    25a9 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
    4525:	cmpw   $0x2,(%rsi)
    4529:	jne    25a9 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
    452f:	movzwl 0x8(%rdi),%eax
    4533:	add    0x18(%rsi),%ax
    4537:	jo     25a9 <VariantLoopNext(Variant&, VariantLoopState const&) [clone .cold]>
    453d:	mov    %ax,0x8(%rdi)
    4541:	cmp    0x8(%rsi),%ax
    4545:	setle  %al
    4548:	movzbl %al,%eax
    454b:	ret
    454c:	nopl   0x0(%rax)
0000000000004550 <VariantToText[abi:cxx11](Variant const&)>:
